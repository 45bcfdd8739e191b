#pragma once

#include "platform/core/reporttemplate.h"

#include <QImage>
#include <QPageLayout>

#include <memory>

class QPainter;
class QThread;

// The pages of a filled report on one page layout and resolution, laid out as they are asked
// for, so that the first pages of a long report can be shown or written while the rest are
// still to come. Laying out a page again gives the same page.
class ReportPages
{
public:
    // `layout` is the page layout the report is printed on (continuous paper already cut to
    // its content); `resolution` is the device's, in dots per inch.
    ReportPages(const RenderedReport &parts, const PageSpec &page, const QPageLayout &layout, int resolution);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    // The height in mm that the report takes on continuous paper `widthMm` wide (margins
    // excluded).
    static qreal contentHeightMm(const RenderedReport &parts, qreal widthMm, int resolution);

    QPageLayout pageLayout() const { return mLayout; }
    int resolution() const { return mResolution; }

    // Set up on a worker thread, the pages are handed to the thread that shows or prints them.
    void giveTo(QThread *thread);

    // Lays out the next few pages; false once every page is known.
    bool prepareMore();
    // Lays out pages until page `page` (from 0) is known; false when the report is shorter.
    bool prepare(int page);
    // Lays out every page.
    void prepareAll();
    // The pages known so far.
    int pageCount() const;
    bool complete() const;
    // Rows of the report on the pages known so far, and in all.
    int rowsDone() const;
    int rowsTotal() const;

    // Paints a known page with the painter's origin at the top left of the page's printable
    // area, in pixels of resolution(). Fonts are sized for the painter's device, which must
    // have the same resolution (a printer set up with pageLayout(), or pageImage()).
    void paint(QPainter *painter, int page) const;

    // A known page as a picture of `size` pixels: white paper with its margins, scaled to fit.
    QImage pageImage(int page, const QSize &size) const;

    class Engine;

private:
    QPageLayout mLayout;
    int mResolution;
    int mRows;
    std::unique_ptr<Engine> mEngine;
};
