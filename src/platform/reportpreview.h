#pragma once

#include "platform/reportprinter.h"

#include <QDialog>

#include <memory>

class QAction;
class QPageLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPrinter;
class QPushButton;
class QTimer;
class ReportPages;

// The preview of a filled report: its pages stacked in a scroll area, with zoom, page
// navigation, page set-up, print and save as PDF. The first pages are on screen at once; the
// rest are laid out a slice at a time while the program keeps running, and the user may stop
// that (取消) and still look at the pages prepared so far.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewDialog(const ReportDocument &doc, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    // False when setting up the pages was cancelled: there is nothing to show.
    bool ready() const { return mPages != nullptr; }
    // The pages known so far, and whether that is all of them.
    int pageCount() const;
    bool complete() const;
    // True while pages are being prepared.
    bool preparing() const;
    // The page (from 0) in the middle of the view.
    int currentPage() const;
    // The pages (from 0) drawn by the last paint of the view.
    QList<int> shownPages() const;
    // The page layout the preview, its print and its PDF use.
    QPageLayout pageLayout() const;

public Q_SLOTS:
    // Shows page `page` (from 0) at the top of the view. A page not prepared yet is prepared
    // meanwhile and shown when it is ready; beyond the report's end, its last page is shown.
    void goToPage(int page);
    void fitWidth();
    void fitPage();
    void zoomIn();
    void zoomOut();
    // Stops preparing pages; those prepared so far stay.
    void stopPreparing();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class View;

    void firstPainted();
    void prepareSlice();
    void startPreparing();
    // Stops the slices while a dialog over the preview is open; startPreparing() goes on.
    void pausePreparing();
    void relayout(const QPageLayout &before);
    void pageSetup();
    void printReport();
    void savePdf();
    void showState();
    void showFit();
    void enterPage();

    ReportDocument mDoc;
    std::unique_ptr<QPrinter> mPrinter;
    std::unique_ptr<ReportPages> mPages;
    View *mView;
    QLineEdit *mPageBox;
    QLabel *mCountLabel;
    QLabel *mProgressLabel;
    QProgressBar *mProgress;
    QPushButton *mCancel;
    QAction *mFitWidthAction;
    QAction *mFitPageAction;
    QList<QAction *> mBack, mForward;
    QTimer *mSlices;
    // The page to show once it is prepared (-1: none; past the end: the last page).
    int mWanted = -1;
    bool mStopped = false;
    bool mPaused = false; // a dialog over the preview is open (pausePreparing())
    // Shown, and the first page not drawn yet.
    bool mFirstPaint = false;
};
