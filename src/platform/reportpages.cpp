#include "platform/reportpages.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <optional>

namespace {

// Fonts other than this one give PDFs whose text layer reads back wrong; templates name it
// too, this only covers text they leave unstyled.
QFont defaultFont()
{
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSizeF(10);
    return font;
}

// Text is laid out for a device of the printer's resolution; any device of that resolution
// then prints it the same.
QImage deviceOf(int resolution)
{
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(resolution / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

std::unique_ptr<QTextDocument> layoutOn(const QString &html, QPaintDevice *device)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDefaultFont(defaultFont());
    doc->setDocumentMargin(0);
    // A null page size holds the layout back until the caller sets the real size (and a long
    // report its column widths): laid out once instead of two or three times.
    doc->setPageSize(QSizeF(0, 0));
    doc->setHtml(html);
    return doc;
}

void drawPage(QPainter *painter, QTextDocument *doc, int page, const QSizeF &pageSize)
{
    painter->save();
    painter->translate(0, -page * pageSize.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, page * pageSize.height(), pageSize.width(), pageSize.height());
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(painter, context);
    painter->restore();
}

// The time a slice of rows takes to lay out is what the program stands still for; a slice
// starts at about this many rows and then holds about kSlicePages pages.
constexpr int kFirstSliceRows = 240;
constexpr int kSlicePages = 8;

int countOf(const QRegularExpression &re, QStringView text)
{
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

const QRegularExpression &rowTag()
{
    static const QRegularExpression re(QStringLiteral("<tr\\b"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The table that holds the report's rows, as every slice after the first repeats it: the
// body's opening tag (fonts) and the table's opening up to the first row (its header).
struct RowTable {
    QString bodyOpen;
    QString tableOpen;
    int rowsBefore = 0;      // table rows above the first report row
    QList<int> rowLines;     // table rows of each report row
};

// Only a table straight in the body is cut; one inside other elements would lose their style.
std::optional<RowTable> findRowTable(const RenderedReport &parts)
{
    static const QRegularExpression tableOpen(QStringLiteral("<table\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableClose(QStringLiteral("</table\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression element(
        QStringLiteral("<(/?)(table|tr|td|th|div|p|span|font|center|blockquote|ul|ol|li|dl|a|b|i|u|em|strong|pre|h[1-6])\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QString &head = parts.head;
    const qsizetype start = head.lastIndexOf(tableOpen);
    if (start < 0 || tableClose.match(head, start).hasMatch())
        return std::nullopt;
    RowTable t;
    qsizetype from = 0;
    const auto b = body.match(head);
    if (b.hasMatch() && b.capturedEnd() <= start) {
        t.bodyOpen = head.left(b.capturedEnd());
        from = b.capturedEnd();
    }
    QHash<QString, int> open;
    for (auto it = element.globalMatch(QStringView(head).mid(from, start - from)); it.hasNext();) {
        const auto m = it.next();
        open[m.captured(2).toLower()] += m.capturedLength(1) > 0 ? -1 : 1;
    }
    for (const int n : std::as_const(open))
        if (n != 0)
            return std::nullopt;
    t.tableOpen = head.mid(start);
    t.rowsBefore = countOf(rowTag(), t.tableOpen);
    t.rowLines.reserve(parts.rows.size());
    for (const QString &row : parts.rows) {
        const int lines = countOf(rowTag(), row);
        if (lines == 0)
            return std::nullopt;
        t.rowLines << lines;
    }
    return t;
}

QTextTable *largestTable(QTextFrame *frame)
{
    QTextTable *best = nullptr;
    for (QTextFrame *child : frame->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(child);
        if (table && (!best || table->rows() > best->rows()))
            best = table;
        QTextTable *inner = largestTable(child);
        if (inner && (!best || inner->rows() > best->rows()))
            best = inner;
    }
    return best;
}

// Each slice would size its columns by its own rows; they all take the widths the columns
// get from the first rows and from the longest text of each column.
QList<QTextLength> columnWidths(const RenderedReport &parts, const RowTable &t, QPaintDevice *device, qreal width)
{
    QList<qsizetype> longest, longestRow;
    for (qsizetype r = 0; r < parts.rows.size(); ++r) {
        const QString &row = parts.rows.at(r);
        int column = -1;
        qsizetype length = 0;
        bool inTag = false;
        auto close = [&] {
            if (column < 0)
                return;
            if (column >= longest.size()) {
                longest.resize(column + 1, -1);
                longestRow.resize(column + 1, 0);
            }
            if (length > longest.at(column)) {
                longest[column] = length;
                longestRow[column] = r;
            }
        };
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QChar c = row.at(i);
            if (inTag) {
                inTag = c != u'>';
            } else if (c == u'<') {
                inTag = true;
                const QStringView tag = QStringView(row).mid(i + 1, 2);
                if (tag.compare(u"td", Qt::CaseInsensitive) == 0 || tag.compare(u"th", Qt::CaseInsensitive) == 0) {
                    close();
                    ++column;
                    length = 0;
                } else if (tag.compare(u"tr", Qt::CaseInsensitive) == 0) {
                    close();
                    column = -1;
                }
            } else if (column >= 0) {
                ++length;
            }
        }
        close();
    }
    QList<qsizetype> sample;
    for (qsizetype r = 0; r < qMin<qsizetype>(kFirstSliceRows, parts.rows.size()); ++r)
        sample << r;
    for (const qsizetype r : std::as_const(longestRow))
        if (r >= kFirstSliceRows && !sample.contains(r))
            sample << r;
    QString html = t.bodyOpen + t.tableOpen;
    for (const qsizetype r : std::as_const(sample))
        html += parts.rows.at(r);
    html += QStringLiteral("</table>");
    auto doc = layoutOn(html, device);
    doc->setTextWidth(width);
    QTextTable *table = largestTable(doc->rootFrame());
    if (!table || table->rows() <= t.rowsBefore)
        return {};
    QList<qreal> left, right;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(t.rowsBefore, c);
        if (cell.columnSpan() != 1)
            return {};
        const QRectF r = doc->documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
        left << r.left();
        right << r.right();
    }
    QList<qreal> spans;
    qreal total = 0;
    for (int c = 0; c < left.size(); ++c) {
        const qreal gap = left.size() > 1 ? left.at(1) - right.at(0) : 0;
        const qreal span = c + 1 < left.size() ? left.at(c + 1) - left.at(c) : right.at(c) - left.at(c) + gap;
        if (span <= 0)
            return {};
        spans << span;
        total += span;
    }
    QList<QTextLength> widths;
    for (const qreal span : std::as_const(spans))
        widths << QTextLength(QTextLength::PercentageLength, span * 100 / total);
    return widths;
}

// One slice: rows [first, first + count) laid out on pages; the first `pages` of them are kept.
struct Slice {
    int first = 0;
    int count = 0;
    int pages = 0;
    bool last = false;
};

class SliceLayout
{
public:
    SliceLayout(const RenderedReport &parts, const RowTable &table, QPaintDevice *device, const QSizeF &pageSize)
        : mParts(parts), mTable(table), mDevice(device), mPageSize(pageSize),
          mColumns(columnWidths(parts, table, device, pageSize.width()))
    {
    }

    std::unique_ptr<QTextDocument> layout(int first, int count, bool last, QTextTable **rowsTable = nullptr) const
    {
        QString html = first == 0 ? mParts.head : mTable.bodyOpen + mTable.tableOpen;
        for (int r = first; r < first + count; ++r)
            html += mParts.rows.at(r);
        html += last ? mParts.tail : QStringLiteral("</table>");
        auto doc = layoutOn(html, mDevice);
        QTextTable *table = largestTable(doc->rootFrame());
        if (table && mColumns.size() == table->columns()) {
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(mColumns);
            table->setFormat(format);
        }
        doc->setPageSize(mPageSize);
        if (rowsTable)
            *rowsTable = table;
        return doc;
    }

    // Lays out the slice that starts at row `first`: its complete pages are kept, the rows on
    // its last page start the next slice. Null when the rows cannot be told apart in the table.
    std::unique_ptr<QTextDocument> next(int first, int wanted, Slice *slice) const
    {
        const int rows = int(mParts.rows.size());
        for (int count = qMin(wanted, rows - first);; count = qMin(count * 2, rows - first)) {
            const bool last = first + count == rows;
            QTextTable *table = nullptr;
            auto doc = layout(first, count, last, &table);
            *slice = Slice{first, count, doc->pageCount(), last};
            if (last)
                return doc;
            QList<int> lineStart;
            int line = mTable.rowsBefore;
            for (int r = first; r < first + count; ++r) {
                lineStart << line;
                line += mTable.rowLines.at(r);
            }
            if (!table || table->rows() != line)
                return nullptr;
            auto pageOf = [&](int tableRow) {
                const QTextBlock block = table->cellAt(tableRow, 0).firstCursorPosition().block();
                return int(doc->documentLayout()->blockBoundingRect(block).top() / mPageSize.height());
            };
            QList<int> firstPage, lastPage;
            for (int i = 0; i < count; ++i) {
                firstPage << pageOf(lineStart.at(i));
                lastPage << pageOf(lineStart.at(i) + mTable.rowLines.at(first + i) - 1);
            }
            // Keep the pages before the first row that reaches the last page; a row split
            // over two pages goes whole to the next slice.
            int keep = lastPage.last();
            int from = count - 1;
            for (;;) {
                from = int(std::find_if(lastPage.cbegin(), lastPage.cend(), [keep](int p) { return p >= keep; })
                           - lastPage.cbegin());
                if (firstPage.at(from) >= keep)
                    break;
                keep = firstPage.at(from);
            }
            if (from > 0 && keep > 0) {
                slice->count = from;
                slice->pages = keep;
                return doc;
            }
        }
    }

private:
    const RenderedReport &mParts;
    const RowTable &mTable;
    QPaintDevice *mDevice;
    QSizeF mPageSize;
    QList<QTextLength> mColumns;
};

} // namespace

class ReportPages::Engine
{
public:
    virtual ~Engine() = default;
    virtual bool prepareMore() = 0;
    virtual int pageCount() const = 0;
    virtual bool complete() const = 0;
    virtual int rowsDone() const = 0;
    virtual void paint(QPainter *painter, int page) const = 0;
};

namespace {

// A short report, or one whose rows cannot be told apart: one document of everything.
class WholeEngine : public ReportPages::Engine
{
public:
    WholeEngine(const QString &html, int rows, int resolution, const QSizeF &pageSize)
        : mRows(rows), mDevice(deviceOf(resolution)), mPageSize(pageSize), mDoc(layoutOn(html, &mDevice))
    {
        mDoc->setPageSize(mPageSize);
        mPages = mDoc->pageCount();
    }

    bool prepareMore() override { return false; }
    int pageCount() const override { return mPages; }
    bool complete() const override { return true; }
    int rowsDone() const override { return mRows; }
    void paint(QPainter *painter, int page) const override { drawPage(painter, mDoc.get(), page, mPageSize); }

private:
    int mRows;
    QImage mDevice;
    QSizeF mPageSize;
    std::unique_ptr<QTextDocument> mDoc;
    int mPages = 0;
};

// A long report whose rows stand in one table: a slice of rows is laid out at a time, so the
// cost grows with the rows and the first pages come early.
class SliceEngine : public ReportPages::Engine
{
public:
    SliceEngine(const RenderedReport &parts, const RowTable &table, int resolution, const QSizeF &pageSize)
        : mParts(parts), mTable(table), mDevice(deviceOf(resolution)), mPageSize(pageSize),
          mSlices(mParts, mTable, &mDevice, pageSize)
    {
    }

    // Null when the rows are not where the table's text said.
    bool prepareMore() override
    {
        if (complete())
            return false;
        const int first = mPlan.isEmpty() ? 0 : mPlan.last().first + mPlan.last().count;
        Slice slice;
        auto doc = mSlices.next(first, mWanted, &slice);
        if (!doc) {
            mFailed = true;
            return false;
        }
        mPlan << slice;
        mPageStart << mPages;
        mPages += slice.pages;
        mWanted = qMax(16, slice.count * kSlicePages / qMax(1, slice.pages));
        mCached = std::move(doc);
        mCachedSlice = int(mPlan.size()) - 1;
        return !complete();
    }
    int pageCount() const override { return mPages; }
    bool complete() const override { return mFailed || (!mPlan.isEmpty() && mPlan.last().last); }
    bool failed() const { return mFailed; }
    int rowsDone() const override { return mPlan.isEmpty() ? 0 : mPlan.last().first + mPlan.last().count; }
    void paint(QPainter *painter, int page) const override
    {
        const int s = int(std::upper_bound(mPageStart.cbegin(), mPageStart.cend(), page) - mPageStart.cbegin()) - 1;
        if (s < 0 || s >= mPlan.size())
            return;
        if (s != mCachedSlice) {
            const Slice &slice = mPlan.at(s);
            mCached = mSlices.layout(slice.first, slice.count, slice.last);
            mCachedSlice = s;
        }
        drawPage(painter, mCached.get(), page - mPageStart.at(s), mPageSize);
    }

private:
    RenderedReport mParts;
    RowTable mTable;
    QImage mDevice;
    QSizeF mPageSize;
    SliceLayout mSlices;
    QList<Slice> mPlan;
    QList<int> mPageStart;
    int mPages = 0;
    int mWanted = kFirstSliceRows;
    bool mFailed = false;
    mutable std::unique_ptr<QTextDocument> mCached;
    mutable int mCachedSlice = -1;
};

} // namespace

ReportPages::ReportPages(const RenderedReport &parts, const PageSpec &page, const QPageLayout &layout, int resolution)
    : mLayout(layout), mResolution(resolution), mRows(int(parts.rows.size()))
{
    const QSizeF pageSize = layout.paintRectPixels(resolution).size();
    const auto rowTable = page.continuous() || parts.rows.size() <= kFirstSliceRows ? std::nullopt : findRowTable(parts);
    if (rowTable) {
        auto slices = std::make_unique<SliceEngine>(parts, *rowTable, resolution, pageSize);
        slices->prepareMore();
        if (!slices->failed()) {
            mEngine = std::move(slices);
            return;
        }
    }
    mEngine = std::make_unique<WholeEngine>(parts.html(), int(parts.rows.size()), resolution, pageSize);
}

ReportPages::~ReportPages() = default;

qreal ReportPages::contentHeightMm(const RenderedReport &parts, qreal widthMm, int resolution)
{
    constexpr qreal mmPerInch = 25.4;
    QImage device = deviceOf(resolution);
    auto doc = layoutOn(parts.html(), &device);
    doc->setTextWidth(widthMm / mmPerInch * resolution);
    return doc->size().height() / resolution * mmPerInch;
}

bool ReportPages::prepareMore()
{
    return mEngine->prepareMore();
}

bool ReportPages::prepare(int page)
{
    while (pageCount() <= page && !complete())
        mEngine->prepareMore();
    return page < pageCount();
}

void ReportPages::prepareAll()
{
    while (!complete())
        mEngine->prepareMore();
}

int ReportPages::pageCount() const
{
    return mEngine->pageCount();
}

bool ReportPages::complete() const
{
    return mEngine->complete();
}

int ReportPages::rowsDone() const
{
    return mEngine->rowsDone();
}

int ReportPages::rowsTotal() const
{
    return mRows;
}

void ReportPages::paint(QPainter *painter, int page) const
{
    if (page >= 0 && page < pageCount())
        mEngine->paint(painter, page);
}

QImage ReportPages::pageImage(int page, const QSize &size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(mResolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const QRect full = mLayout.fullRectPixels(mResolution);
    const QRect paper = mLayout.paintRectPixels(mResolution);
    if (full.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = qMin(size.width() / qreal(full.width()), size.height() / qreal(full.height()));
    painter.scale(scale, scale);
    painter.translate(paper.topLeft());
    paint(&painter, page);
    return image;
}
