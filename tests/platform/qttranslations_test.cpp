/*
 * Installs Qt's own Chinese translations once, then checks that the standard button texts
 * translate in Qt's QPlatformTheme context.
 */
#include "testregistry.h"

#include "platform/core/qttranslations.h"

#include <QCoreApplication>
#include <QTest>

// Message-box buttons and other texts of Qt itself come out in Chinese.
class QtTranslationsTest : public QObject
{
    Q_OBJECT
private slots:
    void standardButtons_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("ok") << "OK" << "确定";
        // The source text keeps its "&" mnemonic, and the translation moves the key letter to a
        // "(&Y)" suffix.
        QTest::newRow("yes") << "&Yes" << "是(&Y)";
        QTest::newRow("no") << "&No" << "否(&N)";
        QTest::newRow("cancel") << "Cancel" << "取消";
    }
    void standardButtons()
    {
        // Because it is static, installation runs only on the first data row; each row still
        // checks the stored result.
        static const bool installed = installQtChineseTranslations(*QCoreApplication::instance());
        QVERIFY(installed);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", english.toUtf8().constData()), chinese);
    }
};

#include "qttranslations_test.moc"
PHARMA_TEST(QtTranslationsTest, Plain)
