#include "platform/reportpreview.h"

#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/reportpages.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCache>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>
#include <functional>
#include <cmath>

namespace {

// Page numbers only; an emptied box still answers Enter and leaving it, so the number of the
// page shown comes back instead of the box staying empty.
class PageNumberValidator : public QIntValidator
{
public:
    explicit PageNumberValidator(QObject *parent) : QIntValidator(0, 9999999, parent) {}

    State validate(QString &input, int &pos) const override
    {
        return input.isEmpty() ? Acceptable : QIntValidator::validate(input, pos);
    }
};

// Room around and between the pages, in screen pixels.
constexpr int kGap = 12;
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 4.0;
// A narrow roll of paper fitted to a wide window would show letters an inch high.
constexpr qreal kMaxFitZoom = 2.0;
// Page pictures kept for redrawing without laying the pages out again.
constexpr qsizetype kCacheBytes = 160 * 1024 * 1024;
// How long the preparation waits for the first page to be drawn, in ms.
constexpr int kFirstPaintWait = 500;

QIcon previewIcon(const char *name)
{
    // Qt's own print preview icons, where this Qt ships them; the captions stand alone otherwise.
    return QIcon(QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png")
                     .arg(QLatin1StringView(name)));
}

} // namespace

// The pages one under the other, each drawn when it comes into view.
class ReportPreviewDialog::View : public QAbstractScrollArea
{
public:
    enum class Fit { Width, Page, None };

    explicit View(QWidget *parent) : QAbstractScrollArea(parent), mCache(kCacheBytes)
    {
        setObjectName(QStringLiteral("PreviewPages"));
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setSingleStep(40);
    }

    void setPages(const ReportPages *pages)
    {
        mPages = pages;
        mCache.clear();
        mAnchor = -1;
        updateGeometry();
    }

    // More pages are known: the scroll range grows, what is on screen stays.
    void pagesAdded() { updateScrollBars(); viewport()->update(); }

    int count() const { return mPages ? mPages->pageCount() : 0; }

    void goToPage(int page)
    {
        if (count() == 0)
            return;
        page = qBound(0, page, count() - 1);
        verticalScrollBar()->setValue(pageTop(page) - kGap);
        // Near the end the view cannot scroll the page to the top: it still is the page asked for.
        mAnchor = page;
        mAnchorScroll = verticalScrollBar()->value();
        viewport()->update();
    }

    int currentPage() const
    {
        if (count() == 0)
            return 0;
        if (mAnchor >= 0 && mAnchor < count() && verticalScrollBar()->value() == mAnchorScroll)
            return mAnchor;
        const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
        return qBound(0, middle / (pageSize().height() + kGap), count() - 1);
    }

    void setFit(Fit fit)
    {
        keepingPlace([&] { mFit = fit; });
    }

    void zoomBy(qreal factor)
    {
        const qreal zoom = qBound(kMinZoom, scale() * factor, kMaxZoom);
        keepingPlace([&] {
            mFit = Fit::None;
            mZoom = zoom;
        });
    }

    Fit fit() const { return mFit; }
    QList<int> shownPages() const { return mShown; }

    // Called after each paint of the view.
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        mShown.clear();
        if (count() == 0)
            return;
        const QSize size = pageSize();
        const int top = verticalScrollBar()->value();
        const int left = qMax(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
        const int step = size.height() + kGap;
        const int first = qMax(0, (top - kGap) / step);
        for (int page = first; page < count(); ++page) {
            const QRect rect(left, pageTop(page) - top, size.width(), size.height());
            if (rect.top() >= viewport()->height())
                break;
            painter.fillRect(rect.translated(3, 3), palette().color(QPalette::Shadow));
            painter.drawImage(rect, picture(page, size));
            mShown << page;
        }
        if (painted)
            painted();
    }

    void resizeEvent(QResizeEvent *) override
    {
        if (mFit == Fit::None) {
            updateScrollBars();
            return;
        }
        keepingPlace([] {});
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    // Pixels on screen of one page at 100 %.
    QSizeF paperSize() const
    {
        if (!mPages)
            return QSizeF(210, 297);
        const QSizeF points = mPages->pageLayout().fullRect(QPageLayout::Point).size();
        return points * logicalDpiX() / 72.0;
    }

    qreal scale() const
    {
        const QSizeF paper = paperSize();
        if (paper.isEmpty())
            return 1;
        const qreal width = (viewport()->width() - 2 * kGap) / paper.width();
        switch (mFit) {
        case Fit::Width: return qBound(kMinZoom, width, kMaxFitZoom);
        case Fit::Page:
            return qBound(kMinZoom, qMin(width, (viewport()->height() - 2 * kGap) / paper.height()), kMaxFitZoom);
        case Fit::None: break;
        }
        return mZoom;
    }

    QSize pageSize() const
    {
        const QSizeF paper = paperSize() * scale();
        return QSize(qMax(1, qRound(paper.width())), qMax(1, qRound(paper.height())));
    }

    int pageTop(int page) const { return kGap + page * (pageSize().height() + kGap); }

    void updateScrollBars()
    {
        const QSize size = pageSize();
        const int height = count() * (size.height() + kGap) + kGap;
        const int width = size.width() + 2 * kGap;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, qMax(0, height - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    }

    // A change of size keeps the place in the middle of the view in the middle.
    template<typename Change>
    void keepingPlace(Change change)
    {
        const QSize before = pageSize();
        const int anchor = verticalScrollBar()->value() == mAnchorScroll ? mAnchor : -1;
        const qreal middle = (verticalScrollBar()->value() + viewport()->height() / 2.0) / (before.height() + kGap);
        change();
        if (pageSize() != before)
            mCache.clear();
        updateScrollBars();
        if (anchor >= 0) {
            goToPage(anchor);
        } else {
            verticalScrollBar()->setValue(qRound(middle * (pageSize().height() + kGap) - viewport()->height() / 2.0));
            mAnchor = -1;
        }
        viewport()->update();
    }

    QImage picture(int page, const QSize &size)
    {
        if (const QImage *cached = mCache.object(page))
            return *cached;
        const qreal ratio = viewport()->devicePixelRatioF();
        QImage image = mPages->pageImage(page, (QSizeF(size) * ratio).toSize());
        image.setDevicePixelRatio(ratio);
        mCache.insert(page, new QImage(image), image.sizeInBytes());
        return image;
    }

    const ReportPages *mPages = nullptr;
    Fit mFit = Fit::Width;
    qreal mZoom = 1;
    int mAnchor = -1;
    int mAnchorScroll = -1;
    QCache<int, QImage> mCache;
    QList<int> mShown;
};

ReportPreviewDialog::ReportPreviewDialog(const ReportDocument &doc, QWidget *parent)
    : QDialog(parent), mDoc(doc), mPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    mDoc.applyPageLayout(mPrinter.get());

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("PreviewToolBar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(20, 20));
    const auto action = [&](const char *name, const QString &text, const char *icon,
                            const QList<QKeySequence> &keys = {}) {
        QAction *a = toolbar->addAction(icon ? previewIcon(icon) : QIcon(), text);
        a->setObjectName(QLatin1StringView(name));
        a->setShortcuts(keys);
        // The key goes with the name, so that the keyboard alone reaches every button.
        a->setToolTip(keys.isEmpty() ? text
                                     : QStringLiteral("%1 (%2)").arg(text, keys.first().toString(QKeySequence::NativeText)));
        return a;
    };
    mFitWidthAction = action("ActionFitWidth", QStringLiteral("适合宽度"), "zoom-fit-width",
                             {QKeySequence(Qt::CTRL | Qt::Key_1)});
    mFitPageAction = action("ActionFitPage", QStringLiteral("适合页面"), "zoom-fit-page",
                            {QKeySequence(Qt::CTRL | Qt::Key_2)});
    mFitWidthAction->setCheckable(true);
    mFitPageAction->setCheckable(true);
    mFitWidthAction->setChecked(true);
    QAction *zoomInAction = action("ActionZoomIn", QStringLiteral("放大"), "zoom-in",
                                   {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    QAction *zoomOutAction = action("ActionZoomOut", QStringLiteral("缩小"), "zoom-out",
                                    {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    toolbar->addSeparator();
    QAction *firstAction = action("ActionFirstPage", QStringLiteral("首页"), "go-first",
                                  {QKeySequence::MoveToStartOfDocument});
    QAction *previousAction = action("ActionPreviousPage", QStringLiteral("上一页"), "go-previous",
                                     {QKeySequence::MoveToPreviousPage});
    mPageBox = new QLineEdit(this);
    mPageBox->setObjectName(QStringLiteral("PageNumber"));
    mPageBox->setValidator(new PageNumberValidator(mPageBox));
    mPageBox->setAlignment(Qt::AlignRight);
    mPageBox->setMaximumWidth(mPageBox->fontMetrics().horizontalAdvance(u'0') * 8 + 12);
    mPageBox->setToolTip(QStringLiteral("页码 (Ctrl+G)"));
    auto *toPageBox = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(toPageBox, &QShortcut::activated, mPageBox, [this] {
        mPageBox->setFocus(Qt::ShortcutFocusReason);
        mPageBox->selectAll();
    });
    toolbar->addWidget(mPageBox);
    mCountLabel = new QLabel(this);
    mCountLabel->setObjectName(QStringLiteral("PageCount"));
    // The buttons after it stay put while the count grows.
    mCountLabel->setMinimumWidth(mCountLabel->fontMetrics().horizontalAdvance(QStringLiteral(" 共 99999 页… ")));
    toolbar->addWidget(mCountLabel);
    QAction *nextAction = action("ActionNextPage", QStringLiteral("下一页"), "go-next", {QKeySequence::MoveToNextPage});
    QAction *lastAction = action("ActionLastPage", QStringLiteral("末页"), "go-last", {QKeySequence::MoveToEndOfDocument});
    toolbar->addSeparator();
    QAction *setupAction = action("ActionPageSetup", QStringLiteral("页面设置"), "page-setup",
                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)});
    QAction *printAction = action("ActionPrint", QStringLiteral("打印"), "printer", {QKeySequence::Print});
    QAction *saveAction = action("ActionSavePdf", QStringLiteral("保存为PDF"), nullptr, {QKeySequence::Save});
    QAction *closeAction = action("ActionClose", QStringLiteral("关闭"), nullptr, {QKeySequence(Qt::Key_Escape)});

    mView = new View(this);

    mProgressLabel = new QLabel(this);
    mProgressLabel->setObjectName(QStringLiteral("PreparingPages"));
    mProgress = new QProgressBar(this);
    mProgress->setObjectName(QStringLiteral("PreparingProgress"));
    mProgress->setTextVisible(false);
    mCancel = new QPushButton(QStringLiteral("取消"), this);
    mCancel->setObjectName(QStringLiteral("StopPreparing"));
    // Enter in the page number box must not stop the preparation.
    mCancel->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 2, 8, 4);
    bottom->addWidget(mProgressLabel);
    bottom->addWidget(mProgress, 1);
    bottom->addWidget(mCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(toolbar);
    layout->addWidget(mView, 1);
    layout->addLayout(bottom);

    mBack = {firstAction, previousAction};
    mForward = {nextAction, lastAction};
    connect(mFitWidthAction, &QAction::triggered, this, &ReportPreviewDialog::fitWidth);
    connect(mFitPageAction, &QAction::triggered, this, &ReportPreviewDialog::fitPage);
    connect(zoomInAction, &QAction::triggered, this, &ReportPreviewDialog::zoomIn);
    connect(zoomOutAction, &QAction::triggered, this, &ReportPreviewDialog::zoomOut);
    connect(firstAction, &QAction::triggered, this, [this] { goToPage(0); });
    connect(previousAction, &QAction::triggered, this, [this] { goToPage(currentPage() - 1); });
    connect(nextAction, &QAction::triggered, this, [this] { goToPage(currentPage() + 1); });
    connect(lastAction, &QAction::triggered, this, [this] { goToPage(INT_MAX); });
    connect(mPageBox, &QLineEdit::returnPressed, this, &ReportPreviewDialog::enterPage);
    // A number typed but not entered gives way to the page shown.
    connect(mPageBox, &QLineEdit::editingFinished, this, [this] {
        mPageBox->setModified(false);
        showState();
    });
    connect(setupAction, &QAction::triggered, this, &ReportPreviewDialog::pageSetup);
    connect(printAction, &QAction::triggered, this, &ReportPreviewDialog::printReport);
    connect(saveAction, &QAction::triggered, this, &ReportPreviewDialog::savePdf);
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);
    connect(mCancel, &QPushButton::clicked, this, &ReportPreviewDialog::stopPreparing);
    connect(mView->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreviewDialog::showState);
    // Scrolling by hand drops a page still waited for: the view does not jump away later.
    connect(mView->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { mWanted = -1; });

    mSlices = new QTimer(this);
    mSlices->setInterval(0);
    connect(mSlices, &QTimer::timeout, this, &ReportPreviewDialog::prepareSlice);
    mView->painted = [this] {
        if (mFirstPaint && !mView->shownPages().isEmpty())
            QTimer::singleShot(0, this, &ReportPreviewDialog::firstPainted);
    };

    // The first pages are laid out before the window shows; the rest come while it is open.
    // A long report's pages are set up behind the progress dialog, which may cancel them.
    mPages = mDoc.pages(mPrinter->pageLayout(), mPrinter->resolution(), parent);
    mView->setPages(mPages.get());
    mView->goToPage(0);
    showState();

    QSize size(1180, 700);
    if (const QScreen *screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())) {
        // Room for the window's frame on the smallest screens the program runs on.
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(QSize(room.width() - 40, room.height() - 60));
    }
    resize(size);
    mView->setFocus();
}

ReportPreviewDialog::~ReportPreviewDialog()
{
    // A dialog destroyed while shown hides itself afterwards, and the page number box losing
    // the focus then would update pages already gone: its children no longer reach it.
    mSlices->stop();
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

int ReportPreviewDialog::pageCount() const
{
    return mPages ? mPages->pageCount() : 0;
}

bool ReportPreviewDialog::complete() const
{
    return mPages && mPages->complete();
}

bool ReportPreviewDialog::preparing() const
{
    return mSlices->isActive() || (mFirstPaint && !mStopped && !complete());
}

int ReportPreviewDialog::currentPage() const
{
    return mView->currentPage();
}

QList<int> ReportPreviewDialog::shownPages() const
{
    return mView->shownPages();
}

QPageLayout ReportPreviewDialog::pageLayout() const
{
    return mPrinter->pageLayout();
}

void ReportPreviewDialog::goToPage(int page)
{
    page = qMax(0, page);
    mWanted = -1;
    if (page >= pageCount() && !complete()) {
        // Shown once it is ready; meanwhile the last page prepared so far.
        mWanted = page;
        mStopped = false;
        startPreparing();
    }
    mView->goToPage(page);
    showState();
}

void ReportPreviewDialog::fitWidth()
{
    mView->setFit(View::Fit::Width);
    showFit();
}

void ReportPreviewDialog::fitPage()
{
    mView->setFit(View::Fit::Page);
    showFit();
}

void ReportPreviewDialog::zoomIn()
{
    mView->zoomBy(kZoomStep);
    showFit();
}

void ReportPreviewDialog::zoomOut()
{
    mView->zoomBy(1 / kZoomStep);
    showFit();
}

void ReportPreviewDialog::showFit()
{
    mFitWidthAction->setChecked(mView->fit() == View::Fit::Width);
    mFitPageAction->setChecked(mView->fit() == View::Fit::Page);
}

void ReportPreviewDialog::stopPreparing()
{
    mSlices->stop();
    mStopped = true;
    mWanted = -1;
    showState();
}

void ReportPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first page is drawn before the next slice is laid out: it would wait for the
    // slice, and be laid out again for its picture. Should no paint come (a covered
    // window), the preparation starts all the same.
    mFirstPaint = true;
    QTimer::singleShot(kFirstPaintWait, this, &ReportPreviewDialog::firstPainted);
    showState();
}

void ReportPreviewDialog::firstPainted()
{
    if (!mFirstPaint)
        return;
    mFirstPaint = false;
    startPreparing();
}

void ReportPreviewDialog::hideEvent(QHideEvent *event)
{
    // A closed preview stops at once; nothing runs on for a window no one sees.
    mSlices->stop();
    mFirstPaint = false;
    QDialog::hideEvent(event);
}

void ReportPreviewDialog::pausePreparing()
{
    // The dialog over the preview is modal: the slices would not run before it closes.
    mPaused = !complete() && (preparing() || mPaused);
    mSlices->stop();
    showState();
}

void ReportPreviewDialog::startPreparing()
{
    mPaused = false;
    if (isVisible() && !mFirstPaint && !mStopped && !complete())
        mSlices->start();
    showState();
}

void ReportPreviewDialog::prepareSlice()
{
    if (!mPages || !mPages->prepareMore())
        mSlices->stop();
    mView->pagesAdded();
    if (mWanted >= 0 && (mWanted < pageCount() || complete())) {
        const int page = mWanted;
        mWanted = -1;
        mView->goToPage(page);
    }
    showState();
}

void ReportPreviewDialog::showState()
{
    const int count = pageCount();
    const bool done = complete();
    const bool running = preparing();
    mCountLabel->setText(done ? QStringLiteral(" 共 %1 页 ").arg(count) : QStringLiteral(" 共 %1 页… ").arg(count));
    const int page = currentPage();
    // What the user is typing stays; a page waited for shows its number meanwhile.
    if (!mPageBox->isModified())
        mPageBox->setText(QString::number((mWanted >= 0 && mWanted < INT_MAX ? mWanted : page) + 1));
    for (QAction *back : std::as_const(mBack))
        back->setEnabled(page > 0);
    for (QAction *forward : std::as_const(mForward))
        forward->setEnabled(!done || page + 1 < count);

    mProgressLabel->setVisible(!done);
    mProgress->setVisible(running);
    mCancel->setVisible(running);
    if (mPaused && !done) {
        mProgressLabel->setText(QStringLiteral("已暂停准备页面（已准备 %1 页），关闭对话框后继续").arg(count));
    } else if (running) {
        mProgressLabel->setText(QStringLiteral("正在准备页面：第 %1 页").arg(count));
        mProgress->setRange(0, qMax(1, mPages->rowsTotal()));
        mProgress->setValue(mPages->rowsDone());
    } else if (!done) {
        mProgressLabel->setText(QStringLiteral("已停止准备页面，只显示前 %1 页").arg(count));
    }
}

void ReportPreviewDialog::enterPage()
{
    bool ok = false;
    const int page = mPageBox->text().toInt(&ok);
    mPageBox->setModified(false);
    if (ok)
        goToPage(page - 1);
    else
        showState();
    mView->setFocus();
}

void ReportPreviewDialog::relayout(const QPageLayout &before)
{
    const int page = currentPage();
    mSlices->stop();
    std::unique_ptr<ReportPages> pages = mDoc.pages(mPrinter->pageLayout(), mPrinter->resolution(), this);
    if (!pages) {
        // Cancelled: the pages stay on the layout they were prepared for.
        mPrinter->setPageLayout(before);
        startPreparing();
        return;
    }
    mView->setPages(nullptr);
    mPages = std::move(pages);
    mView->setPages(mPages.get());
    mStopped = false;
    goToPage(page);
    startPreparing();
}

void ReportPreviewDialog::pageSetup()
{
    pausePreparing();
    const QPageLayout before = mPrinter->pageLayout();
    QPageSetupDialog dialog(mPrinter.get(), this);
    if (Modal::exec(&dialog) == QDialog::Accepted && !mPrinter->pageLayout().isEquivalentTo(before))
        relayout(before);
    else
        startPreparing();
}

void ReportPreviewDialog::printReport()
{
    pausePreparing();
    const QPageLayout before = mPrinter->pageLayout();
    // Printing to a file is offered in print/, where the PDF goes when there is no printer, not
    // in the home folder. Set on the print engine itself, the name leaves the printer chosen
    // as it is (a .pdf name given to the printer would choose printing to a file).
    const bool offered = mPrinter->outputFileName().isEmpty();
    if (offered)
        mPrinter->printEngine()->setProperty(QPrintEngine::PPK_OutputFileName,
                                             ReportOutput::fallbackPdfFile(mDoc.heading()));
    QPrintDialog dialog(mPrinter.get(), this);
    // Every page is printed: the preview offers no range of pages.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (Modal::exec(&dialog) == QDialog::Accepted) {
        // The dialog names a file when printing to one, and none for a printer.
        if (const QString file = mPrinter->outputFileName(); !file.isEmpty()) {
            QString error;
            if (!ReportOutput::paintToFile(mDoc, mPrinter.get(), file, &error, this) && !error.isEmpty())
                Prompt::error(error, QStringLiteral("错误"), this);
        } else {
            bool cancelled = false;
            if ((!mDoc.paint(mPrinter.get(), this, &cancelled) || mPrinter->printerState() == QPrinter::Error)
                && !cancelled)
                Prompt::error(QStringLiteral("打印失败：%1").arg(mPrinter->printerName()), QStringLiteral("错误"), this);
        }
    } else if (offered) {
        // Not printed: the printer sends to paper again, as before the dialog.
        mPrinter->printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, QString());
    }
    if (!mPrinter->pageLayout().isEquivalentTo(before))
        relayout(before);
    else
        startPreparing();
}

void ReportPreviewDialog::savePdf()
{
    pausePreparing();
    QString file = PromptService::instance().saveFileName(this, QStringLiteral("保存为PDF"),
                                                          AppPaths::folder(QStringLiteral("print")),
                                                          QStringLiteral("PDF (*.pdf)"));
    if (!file.isEmpty()) {
        if (QFileInfo(file).suffix().compare(u"pdf", Qt::CaseInsensitive) != 0)
            file += QStringLiteral(".pdf");
        const QPageLayout layout = mPrinter->pageLayout();
        QString error;
        if (!ReportOutput::writePdf(mDoc, file, &error, &layout, this) && !error.isEmpty())
            Prompt::error(error, QStringLiteral("错误"), this);
    }
    startPreparing();
}
