#include "filebytes.h"
#include "pdftext.h"
#include "progresscancel.h"
#include "testregistry.h"

#include "platform/boxguard.h"
#include "platform/core/apppaths.h"
#include "platform/core/filecommit.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "platform/reportprinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <functional>
#include <sys/resource.h>

namespace {

// A goods list on A4 portrait, about thirty rows to a page.
const char *kList = R"(<html><head><meta name="page-size" content="A4"><meta name="page-margins" content="10mm"></head>
<body style="font-family: 'WenQuanYi Zen Hei'; font-size: 10pt;"><p>商品清单</p>
<table width="100%" border="1" cellspacing="0" cellpadding="3">
<thead><tr><th>编号</th><th>品名</th><th>数量</th></tr></thead>
{{#rows}}<tr><td>{{编号}}</td><td>{{品名}}</td><td>{{数量}}</td></tr>
{{/rows}}</table><p>共{{rowcount}}行</p></body></html>)";

ReportDocument goodsList(int rows)
{
    ReportData data;
    data.columns = {QStringLiteral("编号"), QStringLiteral("品名"), QStringLiteral("数量")};
    for (int i = 1; i <= rows; ++i)
        data.rows << QVariantList{QStringLiteral("G%1").arg(i, 5, 10, QChar('0')), QStringLiteral("阿莫西林胶囊%1").arg(i), i};
    ReportDocument doc;
    QString error;
    if (!ReportDocument::build(QString::fromUtf8(kList), data, {}, &doc, &error))
        qWarning() << error;
    return doc;
}

// Every page of `doc` on the preview's layout, counted apart from the preview.
int allPages(const ReportDocument &doc, const QPageLayout &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    auto pages = doc.pages(layout, printer.resolution());
    pages->prepareAll();
    return pages->pageCount();
}

QAction *action(QWidget *w, const char *name)
{
    return w->findChild<QAction *>(QLatin1StringView(name));
}

ReportPreviewDialog *openPreview()
{
    return qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget());
}

// Runs `act` on the preview once it is on screen with its first page drawn, in the preview's
// own modal loop; the preview is left to whatever `act` does.
void whenPreviewShows(const std::function<void(ReportPreviewDialog *)> &act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        ReportPreviewDialog *d = openPreview();
        if (!d || d->shownPages().isEmpty())
            return;
        poll->stop();
        poll->deleteLater();
        act(d);
    });
    poll->start();
}

} // namespace

class ReportPreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first page is on screen while most pages are still to come; the program keeps
    // running meanwhile and the preview ends with every page.
    void aLongReportShowsItsFirstPageAtOnceAndEndsWithEveryPage()
    {
        const ReportDocument doc = goodsList(3000);
        int before = -1;
        bool completeWhenShown = true;
        int ticks = 0;
        int pages = -1;
        QString countText, progressText;
        bool progressHidden = false;
        QPageLayout layout;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreviewDialog *>(d);
            before = preview->pageCount();
            d->show();
            if (!QTest::qWaitFor([&] { return preview->shownPages().contains(0); }))
                return int(QDialog::Rejected);
            completeWhenShown = preview->complete();
            progressText = d->findChild<QLabel *>(QStringLiteral("PreparingPages"))->text();
            // Other work of the program goes on between the slices of pages.
            QTimer other;
            QObject::connect(&other, &QTimer::timeout, [&] { ticks += preview->complete() ? 0 : 1; });
            other.start(1);
            if (!QTest::qWaitFor([&] { return preview->complete(); }, 120000))
                return int(QDialog::Rejected);
            QTest::qWait(20);
            pages = preview->pageCount();
            countText = d->findChild<QLabel *>(QStringLiteral("PageCount"))->text().trimmed();
            progressHidden = !d->findChild<QLabel *>(QStringLiteral("PreparingPages"))->isVisible();
            layout = preview->pageLayout();
            d->hide();
            return int(QDialog::Accepted);
        });
        ReportOutput::preview(doc, QStringLiteral("商品清单"));
        QVERIFY(before > 0);
        QVERIFY(!completeWhenShown);
        QVERIFY2(progressText.startsWith(QStringLiteral("正在准备页面：第 ")), qPrintable(progressText));
        QVERIFY(ticks > 1);
        const int expected = allPages(doc, layout);
        QVERIFY2(expected > 50, qPrintable(QString::number(expected)));
        QCOMPARE(pages, expected);
        QCOMPARE(countText, QStringLiteral("共 %1 页").arg(expected));
        QVERIFY(progressHidden);
    }

    // A long report's pages are set up beside the program; the thread that did it may end
    // before they are painted (an idle pooled thread ends after a while), and painting and
    // writing the PDF afterwards must not use what that thread left behind.
    void pagesOutliveTheThreadThatSetThemUp()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int expiry = pool->expiryTimeout();
        pool->setExpiryTimeout(1);
        const auto restore = qScopeGuard([&] { pool->setExpiryTimeout(expiry); });
        const ReportDocument doc = goodsList(3000);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("清单.pdf"));
        QString error;
        QVERIFY2(ReportOutput::writePdf(doc, file, &error), qPrintable(error));
        QVERIFY(PdfText::simplified(file).contains(QStringLiteral("阿莫西林胶囊3000")));
    }

    // Each way to another page ends on that page: drawn, and its number in the page box.
    // "#n" types n into the page box, "key:" presses keys, other steps are the actions.
    void navigationReachesThePage_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("expected"); // from 0; -1: the report's last page
        QTest::newRow("next, next, previous") << QStringList{"ActionNextPage", "ActionNextPage", "ActionPreviousPage"} << 1;
        QTest::newRow("last, then first") << QStringList{"ActionLastPage", "ActionFirstPage"} << 0;
        QTest::newRow("last page of the whole report") << QStringList{"ActionLastPage"} << -1;
        QTest::newRow("a typed page") << QStringList{"#3"} << 2;
        QTest::newRow("a typed page not prepared yet") << QStringList{"#30"} << 29;
        QTest::newRow("a typed page after 取消 prepares up to it") << QStringList{"StopPreparing", "#25"} << 24;
        QTest::newRow("a typed page past the end") << QStringList{"#9999"} << -1;
        QTest::newRow("a typed page 0") << QStringList{"ActionNextPage", "#0"} << 0;
        QTest::newRow("PgDn twice, PgUp") << QStringList{"key:PgDown", "key:PgDown", "key:PgUp"} << 1;
        QTest::newRow("Ctrl+End, Ctrl+Home") << QStringList{"key:Ctrl+End", "key:Ctrl+Home"} << 0;
        QTest::newRow("next after zooming out") << QStringList{"ActionZoomOut", "ActionZoomOut", "ActionNextPage"} << 1;
        QTest::newRow("fit page keeps the page") << QStringList{"#4", "ActionFitPage"} << 3;
        QTest::newRow("an empty Enter shows the page again") << QStringList{"ActionNextPage", "ActionNextPage", "#"} << 2;
    }
    void navigationReachesThePage()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, expected);
        const ReportDocument doc = goodsList(1200);
        int reached = -2, last = -3;
        QString box;
        bool drawn = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreviewDialog *>(d);
            d->show();
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d) || !QTest::qWaitFor([&] { return !preview->shownPages().isEmpty(); }))
                return int(QDialog::Rejected);
            for (const QString &step : std::as_const(steps)) {
                if (step.startsWith(u'#')) {
                    auto *pageBox = d->findChild<QLineEdit *>(QStringLiteral("PageNumber"));
                    pageBox->setFocus();
                    pageBox->selectAll();
                    QTest::keyClick(pageBox, Qt::Key_Delete);
                    QTest::keyClicks(pageBox, step.mid(1));
                    QTest::keyClick(pageBox, Qt::Key_Return);
                } else if (step.startsWith(QStringLiteral("key:"))) {
                    QTest::keySequence(d, QKeySequence::fromString(step.mid(4)));
                } else if (step == u"StopPreparing") {
                    d->findChild<QPushButton *>(step)->click();
                } else {
                    action(d, qPrintable(step))->trigger();
                }
            }
            // A page still to come is shown once it is prepared.
            const auto arrived = [&] {
                if (expected >= 0)
                    return preview->currentPage() == expected;
                return preview->complete() && preview->currentPage() == preview->pageCount() - 1;
            };
            (void)QTest::qWaitFor(arrived, 60000);
            QTest::qWait(20);
            reached = preview->currentPage();
            last = preview->pageCount() - 1;
            drawn = preview->shownPages().contains(reached);
            box = d->findChild<QLineEdit *>(QStringLiteral("PageNumber"))->text();
            d->hide();
            return int(QDialog::Accepted);
        });
        ReportOutput::preview(doc, QStringLiteral("商品清单"));
        QCOMPARE(reached, expected >= 0 ? expected : last);
        QVERIFY(drawn);
        QCOMPARE(box, QString::number(reached + 1));
    }

    // The fit buttons show which fit is on: the one chosen last, none after a zoom.
    void fitButtonsFollowTheZoom_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("width");
        QTest::addColumn<bool>("page");
        QTest::newRow("at first") << QStringList{} << true << false;
        QTest::newRow("fit page") << QStringList{"ActionFitPage"} << false << true;
        QTest::newRow("fit page twice") << QStringList{"ActionFitPage", "ActionFitPage"} << false << true;
        QTest::newRow("fit page, then width") << QStringList{"ActionFitPage", "ActionFitWidth"} << true << false;
        QTest::newRow("zoom in") << QStringList{"ActionZoomIn"} << false << false;
        QTest::newRow("zoom out, then fit page") << QStringList{"ActionZoomOut", "ActionFitPage"} << false << true;
    }
    void fitButtonsFollowTheZoom()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, width);
        QFETCH(bool, page);
        ReportPreviewDialog d(goodsList(3));
        d.show();
        for (const QString &step : std::as_const(steps))
            action(&d, qPrintable(step))->trigger();
        QCOMPARE(action(&d, "ActionFitWidth")->isChecked(), width);
        QCOMPARE(action(&d, "ActionFitPage")->isChecked(), page);
    }

    // The keyboard alone reaches every button of the toolbar and the page number box.
    void everyButtonHasAKey()
    {
        ReportPreviewDialog d(goodsList(3));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const QList<QAction *> actions = d.findChildren<QAction *>();
        QVERIFY(actions.size() >= 12);
        for (const QAction *a : actions)
            if (a->objectName().startsWith(u"Action"))
                QVERIFY2(!a->shortcut().isEmpty(), qPrintable(a->objectName()));

        QTest::keyClick(&d, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(action(&d, "ActionFitPage")->isChecked());
        QTest::keyClick(&d, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(action(&d, "ActionFitWidth")->isChecked());
        auto *box = d.findChild<QLineEdit *>(QStringLiteral("PageNumber"));
        QVERIFY(!box->hasFocus());
        QTest::keyClick(&d, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), box->text());
        // The dialog goes while shown with the focus in the box: no crash on the way out.
    }

    // 取消 stops the preparation and keeps the pages prepared so far on screen; closing
    // stops it at once. Either way the caller's window is free again afterwards.
    void stoppingWhilePreparing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stays");
        QTest::newRow("取消") << "StopPreparing" << true;
        QTest::newRow("关闭") << "ActionClose" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("the window's close button") << "close" << false;
    }
    void stoppingWhilePreparing()
    {
        QFETCH(QString, how);
        QFETCH(bool, stays);
        const ReportDocument doc = goodsList(3000);
        QWidget caller;
        caller.show();
        QPointer<ReportPreviewDialog> seen;
        bool wasPreparing = false, preparingAfter = true, visibleAfter = false;
        int pagesAfter = -1, pagesLater = -2;
        QString message;
        whenPreviewShows([&](ReportPreviewDialog *d) {
            seen = d;
            wasPreparing = d->preparing();
            if (how == u"StopPreparing")
                d->findChild<QPushButton *>(how)->click();
            else if (how == u"ActionClose")
                action(d, "ActionClose")->trigger();
            else if (how == u"Esc")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
            preparingAfter = d->preparing();
            visibleAfter = d->isVisible();
            pagesAfter = d->pageCount();
            QTest::qWait(100);
            pagesLater = d->pageCount();
            message = d->findChild<QLabel *>(QStringLiteral("PreparingPages"))->text();
            if (d->isVisible())
                d->reject();
        });
        ReportOutput::preview(doc, QStringLiteral("商品清单"), &caller);
        QVERIFY(wasPreparing);
        QVERIFY(!preparingAfter);
        QCOMPARE(visibleAfter, stays);
        QCOMPARE(pagesLater, pagesAfter);
        if (stays)
            QCOMPARE(message, QStringLiteral("已停止准备页面，只显示前 %1 页").arg(pagesAfter));
        QVERIFY(!seen); // gone with the call
        QTest::qWait(20);
        QVERIFY(!BoxGuard::isBusy(&caller));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // While the 保存为PDF dialog is open the preparation waits, and the preview says so rather
    // than showing a bar at work; closed, the preparation goes on.
    void preparationPausedWhileTheSaveDialogIsOpen()
    {
        const ReportDocument doc = goodsList(3000);
        ScriptedPrompt prompts;
        QString whileOpen, after;
        bool barWhileOpen = true, stillPreparingAfter = false;
        int pagesAtOpen = -1, pagesLaterInTheDialog = -2;
        whenPreviewShows([&](ReportPreviewDialog *d) {
            auto *label = d->findChild<QLabel *>(QStringLiteral("PreparingPages"));
            prompts.whileOpen = [&] {
                pagesAtOpen = d->pageCount();
                QTest::qWait(100);
                pagesLaterInTheDialog = d->pageCount();
                whileOpen = label->text();
                barWhileOpen = d->findChild<QWidget *>(QStringLiteral("PreparingProgress"))->isVisible()
                    || d->findChild<QWidget *>(QStringLiteral("StopPreparing"))->isVisible();
            };
            action(d, "ActionSavePdf")->trigger();
            prompts.whileOpen = {};
            stillPreparingAfter = d->preparing();
            after = label->text();
            d->reject();
        });
        ReportOutput::preview(doc, QStringLiteral("商品清单"));
        QCOMPARE(pagesLaterInTheDialog, pagesAtOpen);
        QCOMPARE(whileOpen, QStringLiteral("已暂停准备页面（已准备 %1 页），关闭对话框后继续").arg(pagesAtOpen));
        QVERIFY(!barWhileOpen);
        QVERIFY(stillPreparingAfter);
        QVERIFY2(after.startsWith(QStringLiteral("正在准备页面：第 ")), qPrintable(after));
    }

    // A new page layout lays the pages out again; print and 保存为PDF then use it.
    void pageSetupChangesWhatIsShownPrintedAndSaved()
    {
        const ReportDocument doc = goodsList(100);
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        const QString saved = dir.filePath(QStringLiteral("saved"));
        ScriptedPrompt prompts;
        prompts.fileNames.enqueue(saved);
        int portraitPages = -1, landscapePages = -1;
        QPageLayout::Orientation shown = QPageLayout::Portrait;
        bool printDialog = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *setup = qobject_cast<QPageSetupDialog *>(d)) {
                setup->printer()->setPageOrientation(QPageLayout::Landscape);
                return int(QDialog::Accepted);
            }
            if (auto *print = qobject_cast<QPrintDialog *>(d)) {
                printDialog = true;
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(printed);
                return int(QDialog::Accepted);
            }
            auto *preview = qobject_cast<ReportPreviewDialog *>(d);
            d->show();
            if (!QTest::qWaitFor([&] { return preview->complete(); }))
                return int(QDialog::Rejected);
            portraitPages = preview->pageCount();
            action(d, "ActionPageSetup")->trigger();
            if (!QTest::qWaitFor([&] { return preview->complete() && !preview->shownPages().isEmpty(); }))
                return int(QDialog::Rejected);
            landscapePages = preview->pageCount();
            shown = preview->pageLayout().orientation();
            action(d, "ActionPrint")->trigger();
            action(d, "ActionSavePdf")->trigger();
            d->hide();
            return int(QDialog::Accepted);
        });
        ReportOutput::preview(doc, QStringLiteral("商品清单"));
        QCOMPARE(shown, QPageLayout::Landscape);
        QVERIFY2(landscapePages > portraitPages, qPrintable(QStringLiteral("%1 %2").arg(portraitPages).arg(landscapePages)));
        QVERIFY(printDialog);
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.lastText()));
        for (const QString &file : {printed, saved + QStringLiteral(".pdf")}) {
            QCOMPARE(PdfText::pageCount(file), landscapePages);
            const QSizeF size = PdfText::pageSize(file);
            QVERIFY2(size.width() > size.height(), qPrintable(file));
            const QString text = PdfText::simplified(file);
            QVERIFY(text.contains(QStringLiteral("G00001 阿莫西林胶囊1 1")));
            QVERIFY(text.contains(QStringLiteral("共100行")));
        }
    }

    // 保存为PDF over a PDF the user chose to replace, and a PDF written when there is no printer:
    // 取消 while the pages are written, a disk that refuses the file and a file past the size
    // limit (which the PDF writer does not report; a long report's pages refused while they are
    // written are a failure too, not a 取消) leave the old PDF byte for byte (the PDF without a
    // printer never takes an existing name: nothing new is left in print/) and are told with
    // their reason; a finished one is whole, a replaced one keeps its mode. No temporary file is
    // left either way.
    void pdfWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("outcome");
        for (const char *writer : {"保存为PDF", "PDF without a printer"})
            for (const char *outcome : {"取消 while writing", "disk full while writing", "file too large",
                                        "file too large, long report", "written"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(writer), QString::fromUtf8(outcome))))
                    << QString::fromUtf8(writer) << QString::fromUtf8(outcome);
    }

    void pdfWholeOrNotAtAll()
    {
        QFETCH(QString, writer);
        QFETCH(QString, outcome);
        const QByteArray old = "%PDF-1.4 the 21 MB PDF the user chose to replace";
        const bool cancel = outcome.startsWith(u"取消");
        // 取消 needs a report long enough to show its progress while its pages are written.
        const ReportDocument doc = goodsList(cancel || outcome.endsWith(u"long report") ? 2500 : 40);
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        const bool saveAs = writer == u"保存为PDF";
        const QString folder = saveAs ? dir.path() : AppPaths::folder(QStringLiteral("print"));
        const QString target = dir.filePath(QStringLiteral("商品清单.pdf"));
        if (saveAs) {
            QVERIFY(FileBytes::write(target, old));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                      | QFile::ReadOther));
        }
        QDir().mkpath(folder);
        const QStringList before = FileBytes::namesIn(folder);
        ProgressCancel cancelling(QStringLiteral("正在准备打印页面：第"));
        if (outcome.startsWith(u"disk full"))
            FileCommit::setWrittenHook([](const QString &) { return ENOSPC; });
        ReportOutput::setPrinterCheck([] { return false; });

        // The limit holds while the PDF is written only.
        const bool cut = outcome.startsWith(u"file too large");
        struct rlimit unlimited;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        const auto limitWrites = [&] {
            struct rlimit small = unlimited;
            small.rlim_cur = 8 * 1024;
            if (cut)
                ::setrlimit(RLIMIT_FSIZE, &small);
        };
        if (saveAs) {
            prompts.fileNames.enqueue(target);
            Modal::ScopedHook hook([&](QDialog *d) {
                auto *preview = qobject_cast<ReportPreviewDialog *>(d);
                d->show();
                if (!QTest::qWaitFor([&] { return !preview->shownPages().isEmpty(); }))
                    return int(QDialog::Rejected);
                if (cancel)
                    cancelling.start();
                limitWrites();
                action(d, "ActionSavePdf")->trigger();
                ::setrlimit(RLIMIT_FSIZE, &unlimited);
                d->hide();
                return int(QDialog::Accepted);
            });
            ReportOutput::preview(doc, QStringLiteral("商品清单"));
        } else {
            if (cancel)
                cancelling.start();
            limitWrites();
            const bool printed = ReportOutput::print(doc, QStringLiteral("商品清单"));
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            QCOMPARE(printed, outcome == u"written");
        }
        FileCommit::setWrittenHook({});
        ReportOutput::setPrinterCheck({});
        QCOMPARE(bool(cancelling.pressed), cancel);

        QString written = target;
        if (!saveAs) {
            const QStringList now = FileBytes::namesIn(folder);
            QStringList added;
            for (const QString &name : now)
                if (!before.contains(name))
                    added << name;
            QCOMPARE(added.size(), outcome == u"written" ? 1 : 0);
            if (!added.isEmpty()) {
                written = QDir(folder).filePath(added.first());
                QVERIFY(prompts.lastText().endsWith(QDir::toNativeSeparators(written)));
            }
        } else {
            QCOMPARE(FileBytes::namesIn(folder), QStringList{QStringLiteral("商品清单.pdf")});
        }
        if (outcome == u"written") {
            const QString text = PdfText::simplified(written);
            QVERIFY(text.contains(QStringLiteral("G00040 阿莫西林胶囊40 40")));
            QVERIFY(text.contains(QStringLiteral("共40行")));
            // The replaced PDF as readable as it was; a new one the user's alone.
            const QFile::Permissions mode = QFileInfo(written).permissions()
                & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            QCOMPARE(mode, saveAs ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                  : QFile::ReadOwner | QFile::WriteOwner);
            if (!saveAs)
                QFile::remove(written);
            return;
        }
        if (saveAs)
            QCOMPARE(FileBytes::read(target), old);
        if (cancel) {
            QCOMPARE(prompts.texts(), QStringList());
        } else {
            QCOMPARE(prompts.texts().size(), 1);
            const QString reason = cut ? QStringLiteral("文件太大") : QStringLiteral("磁盘空间不足");
            QVERIFY2(prompts.lastText().startsWith(QStringLiteral("无法保存PDF：") + reason + QStringLiteral("：")),
                     qPrintable(prompts.lastText()));
            if (saveAs)
                QVERIFY(prompts.lastText().contains(QDir::toNativeSeparators(target)));
        }
    }

    // What writes into print/ that never finished left there goes with the next PDF written
    // there (the names carry the time: nothing else would ever write over them); a write still
    // running keeps its file.
    void printFolderLeftoversGo()
    {
        QTemporaryDir base;
        AppPaths::setBaseDir(base.path());
        const auto restore = qScopeGuard([] { AppPaths::setBaseDir(QString()); });
        const QString folder = AppPaths::folder(QStringLiteral("print"));
        QVERIFY(QDir().mkpath(folder));
        const QString leftover =
            QDir(folder).filePath(FileCommit::tempName(QDir(folder).filePath(QStringLiteral("商品清单-20250101-080000.pdf"))));
        QVERIFY(FileBytes::write(leftover, "%PDF-1.4 half a report"));
        FileCommit running(QDir(folder).filePath(QStringLiteral("销售日报-20250101-080001.pdf")));
        QVERIFY(running.open());
        ScriptedPrompt prompts;
        ReportOutput::setPrinterCheck([] { return false; });
        const bool printed = ReportOutput::print(goodsList(3), QStringLiteral("商品清单"));
        ReportOutput::setPrinterCheck({});
        QVERIFY(printed);
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(running.tempPath()));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    }

    // Two copies of the program print the same report at the same second without a printer:
    // the name the program chose gives way to the other copy's file, finished meanwhile; this
    // report goes to the next free name, which the box tells.
    void printedToAFileAnotherCopyTookMeanwhile()
    {
        QTemporaryDir base;
        AppPaths::setBaseDir(base.path());
        const auto restore = qScopeGuard([] { AppPaths::setBaseDir(QString()); });
        const QString folder = AppPaths::folder(QStringLiteral("print"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray theirs = "%PDF-1.4 the other copy's November report %%EOF";
        QString taken;
        FileCommit::setWrittenHook([&](const QString &temp) {
            // The other copy finishes the name this one is about to put its file under.
            const QString name = QFileInfo(temp).fileName().mid(2).chopped(4);
            taken = QDir(folder).filePath(name);
            return FileBytes::write(taken, theirs) ? 0 : EIO;
        });
        ScriptedPrompt prompts;
        ReportOutput::setPrinterCheck([] { return false; });
        const bool printed = ReportOutput::print(goodsList(3), QStringLiteral("gjjl"));
        ReportOutput::setPrinterCheck({});
        FileCommit::setWrittenHook({});
        QVERIFY(printed);
        QVERIFY(taken.endsWith(QStringLiteral(".pdf")));
        QCOMPARE(FileBytes::read(taken), theirs);
        const QString ours = taken.chopped(4) + QStringLiteral("-2.pdf");
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有找到打印机，已打印到文件：\n") + QDir::toNativeSeparators(ours)});
        QVERIFY(PdfText::simplified(ours).contains(QStringLiteral("共3行")));
        QCOMPARE(FileBytes::namesIn(folder).size(), 2);
    }

    // A PDF is put on the disk beside the program, under the progress its pages were written
    // under ("正在写入文件..."): the program goes on while the disk takes the file, however long
    // the disk takes, and 取消 then leaves the old file as it was, no temporary file and no box.
    void pdfPutOnTheDiskBesideTheProgram_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("written") << false;
        QTest::newRow("取消 while it is put on the disk") << true;
    }

    void pdfPutOnTheDiskBesideTheProgram()
    {
        QFETCH(bool, cancel);
        const QByteArray old = "%PDF-1.4 last year's report";
        const ReportDocument doc = goodsList(2500);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("商品清单.pdf"));
        QVERIFY(FileBytes::write(target, old));
        ScriptedPrompt prompts;
        ProgressCancel cancelling(QStringLiteral("正在写入文件"));
        if (cancel)
            cancelling.start();
        // The disk held until the program has turned its event loop (or the user has pressed
        // 取消): a program waiting for the disk would never get there.
        std::atomic<bool> onTheGuiThread{false};
        std::atomic<bool> turned{false};
        FileCommit::setWrittenHook([&](const QString &) {
            if (QThread::currentThread() == qApp->thread()) {
                onTheGuiThread = true;
                return 0;
            }
            QMetaObject::invokeMethod(qApp, [&turned] { turned = true; }, Qt::QueuedConnection);
            QElapsedTimer waited;
            waited.start();
            while (!(cancel ? cancelling.pressed.load() : turned.load()) && waited.elapsed() < 60000)
                QThread::msleep(5);
            return 0;
        });
        QString error;
        const bool written = ReportOutput::writePdf(doc, target, &error);
        // An abandoned writer removes its temporary file once it ends.
        QTRY_COMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("商品清单.pdf")});
        FileCommit::setWrittenHook({});

        QVERIFY(!onTheGuiThread);
        QCOMPARE(bool(cancelling.pressed), cancel);
        QCOMPARE(written, !cancel);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(prompts.texts(), QStringList());
        if (cancel) {
            QCOMPARE(FileBytes::read(target), old);
        } else {
            QVERIFY(turned);
            QVERIFY(PdfText::simplified(target).contains(QStringLiteral("共2500行")));
        }
    }

    // 打印 › 打印到文件(PDF) over an existing PDF: the dialog offers a file in print/ (not the home
    // folder); the PDF is written beside the chosen file and put in place once whole, so a kill
    // before that leaves the old file as it was; a disk that refuses it is told with the reason
    // and the file, and the old file stays.
    void printToFile_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("written") << QStringLiteral("written");
        QTest::newRow("disk full") << QStringLiteral("disk full");
    }

    void printToFile()
    {
        QFETCH(QString, outcome);
        const QByteArray old = "%PDF-1.4 the PDF printed last week";
        const ReportDocument doc = goodsList(40);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("商品清单.pdf"));
        QVERIFY(FileBytes::write(target, old));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ScriptedPrompt prompts;
        QString offered;
        QByteArray underItsNameWhenWhole;
        FileCommit::setWrittenHook([&](const QString &temp) {
            underItsNameWhenWhole = FileBytes::read(target);
            if (outcome == u"disk full")
                return ENOSPC;
            return PdfText::simplified(temp).contains(QStringLiteral("共40行")) ? 0 : EIO;
        });
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *print = qobject_cast<QPrintDialog *>(d)) {
                print->show();
                auto *file = print->findChild<QLineEdit *>(QStringLiteral("filename"));
                auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"));
                if (!file || !printers)
                    return int(QDialog::Rejected);
                offered = file->text();
                printers->setCurrentIndex(printers->count() - 1);
                file->setText(target);
                print->accept();
                return print->result();
            }
            d->show();
            if (!QTest::qWaitFor([&] { return !qobject_cast<ReportPreviewDialog *>(d)->shownPages().isEmpty(); }))
                return int(QDialog::Rejected);
            action(d, "ActionPrint")->trigger();
            d->hide();
            return int(QDialog::Accepted);
        });
        ReportOutput::preview(doc, QStringLiteral("商品清单"));
        FileCommit::setWrittenHook({});

        QVERIFY2(offered.startsWith(AppPaths::folder(QStringLiteral("print")) + u'/'), qPrintable(offered));
        QVERIFY2(offered.endsWith(QStringLiteral(".pdf")), qPrintable(offered));
        QCOMPARE(underItsNameWhenWhole, old);
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("商品清单.pdf")});
        if (outcome == u"written") {
            QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.lastText()));
            QVERIFY(PdfText::simplified(target).contains(QStringLiteral("G00040 阿莫西林胶囊40 40")));
            QCOMPARE(QFileInfo(target).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            QCOMPARE(FileBytes::read(target), old);
            QCOMPARE(prompts.texts().size(), 1);
            QVERIFY2(prompts.lastText().startsWith(QStringLiteral("无法保存PDF：磁盘空间不足：") + QDir::toNativeSeparators(target)),
                     qPrintable(prompts.lastText()));
        }
    }
};

#include "reportpreview_test.moc"

PHARMA_TEST(ReportPreviewTest, Plain)
