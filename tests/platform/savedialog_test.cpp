#include "filebytes.h"
#include "testregistry.h"

#include "platform/prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The program's own save dialog, typed into as a user does.
class SaveDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The dialog takes a name with '"' as a list of names and would hand back another file (the
    // part between the quotes): such a name is refused with a box, and no name comes back. A
    // plain name comes back as typed, in the folder shown.
    void quotedNameRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("with a quote") << QStringLiteral("库存\"清单.xlsx") << true;
        QTest::newRow("a list of names") << QStringLiteral("\"甲.xlsx\" \"乙.xlsx\"") << true;
        QTest::newRow("plain") << QStringLiteral("库存清单.xlsx") << false;
    }

    void quotedNameRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QString boxText;
        bool entered = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !entered) {
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!edit)
                    return;
                edit->setText(typed);
                entered = true;
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxText = box->text();
                box->accept();
            }
        });
        poll.start();
        const QString name = PromptService::instance().saveFileName(
            nullptr, QStringLiteral("请输入导出的EXCEL文件名"), dir.path(), QStringLiteral("EXCEL 文件 (*.xlsx)"));
        poll.stop();
        QVERIFY(entered);
        if (refused) {
            QCOMPARE(name, QString());
            QVERIFY2(boxText.startsWith(QStringLiteral("文件名无效：")), qPrintable(boxText));
            QVERIFY(boxText.contains(QStringLiteral("双引号")));
        } else {
            QCOMPARE(name, QDir(dir.path()).filePath(typed));
            QCOMPARE(boxText, QString());
        }
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList());
    }
};

#include "savedialog_test.moc"
PHARMA_TEST(SaveDialogTest, Plain)
