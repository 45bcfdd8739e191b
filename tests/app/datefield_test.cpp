#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QTest>

// A date box of Qt's own keeps the year of a date typed whole over its text: every form's date
// box is the program's DateField, the new ones too.
class DateBoxFormsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFormDateBoxTakesWholeDates()
    {
        const QDir forms(QStringLiteral(PHARMA_SOURCE_DIR "/src/forms"));
        const QStringList files = forms.entryList({QStringLiteral("*.ui")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        QStringList plain;
        for (const QString &name : files) {
            QFile f(forms.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray form = f.readAll();
            if (form.contains("class=\"QDateEdit\"") || form.contains("class=\"QDateTimeEdit\""))
                plain << name;
        }
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral(", "))));
    }
};

#include "datefield_test.moc"
PHARMA_TEST(DateBoxFormsTest, Plain)
