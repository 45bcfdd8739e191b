#include "platform/reportpages.h"


#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>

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
// then prints it the same: the printer, or a picture of the page for the screen.
QImage deviceOf(int resolution, const QSize &size = QSize(1, 1))
{
    QImage device(size, QImage::Format_RGB32);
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
    // The text documents it keeps (objects of the thread that made them) go to `thread`.
    virtual void giveTo(QThread *thread) = 0;
};

namespace {

void giveTo(QTextDocument *doc, QThread *thread)
{
    if (doc)
        doc->moveToThread(thread);
}

} // namespace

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
    void giveTo(QThread *thread) override { ::giveTo(mDoc.get(), thread); }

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
    void giveTo(QThread *thread) override { ::giveTo(mCached.get(), thread); }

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

// One cell of a row as the rows table of a long report writes it: plain text in a <td> whose
// only attributes are an alignment and "white-space: nowrap".
struct Cell {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = true;
};
using Line = QList<Cell>;

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f';
}

void skipSpaces(QStringView s, qsizetype *i)
{
    while (*i < s.size() && isSpace(s.at(*i)))
        ++*i;
}

bool takeTag(QStringView s, qsizetype *i, QStringView tag)
{
    if (s.mid(*i, tag.size()).compare(tag, Qt::CaseInsensitive) != 0)
        return false;
    *i += tag.size();
    return true;
}

// Text between tags as it prints: entities decoded, runs of white space one space, trimmed.
bool cellText(QStringView raw, QString *out)
{
    out->clear();
    out->reserve(raw.size());
    bool space = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw.at(i);
        if (isSpace(c)) {
            space = !out->isEmpty();
            continue;
        }
        if (space) {
            *out += u' ';
            space = false;
        }
        if (c != u'&') {
            *out += c;
            continue;
        }
        const qsizetype end = raw.indexOf(u';', i);
        if (end < 0 || end - i > 10)
            return false;
        const QStringView name = raw.mid(i + 1, end - i - 1);
        if (name == u"amp")
            *out += u'&';
        else if (name == u"lt")
            *out += u'<';
        else if (name == u"gt")
            *out += u'>';
        else if (name == u"quot")
            *out += u'"';
        else if (name == u"apos")
            *out += u'\'';
        else if (name == u"nbsp")
            *out += QChar(0xA0);
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X')
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF)
                return false;
            *out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            return false;
        }
        i = end;
    }
    return true;
}

// The attributes of a <td>: align, and a style of nothing but "white-space: nowrap".
bool cellAttributes(QStringView attrs, Cell *cell)
{
    qsizetype i = 0;
    for (;;) {
        skipSpaces(attrs, &i);
        if (i >= attrs.size())
            return true;
        const qsizetype eq = attrs.indexOf(u'=', i);
        if (eq < 0)
            return false;
        const QStringView name = attrs.mid(i, eq - i).trimmed();
        i = eq + 1;
        skipSpaces(attrs, &i);
        if (i >= attrs.size() || (attrs.at(i) != u'"' && attrs.at(i) != u'\''))
            return false;
        const qsizetype close = attrs.indexOf(attrs.at(i), i + 1);
        if (close < 0)
            return false;
        const QString value = attrs.mid(i + 1, close - i - 1).trimmed().toString().toLower();
        i = close + 1;
        if (name.compare(u"align", Qt::CaseInsensitive) == 0) {
            if (value == u"left")
                cell->align = Qt::AlignLeft;
            else if (value == u"right")
                cell->align = Qt::AlignRight;
            else if (value == u"center")
                cell->align = Qt::AlignHCenter;
            else
                return false;
        } else if (name.compare(u"style", Qt::CaseInsensitive) == 0) {
            QString style = value;
            style.remove(u' ');
            while (style.endsWith(u';'))
                style.chop(1);
            if (style != u"white-space:nowrap")
                return false;
            cell->wrap = false;
        } else {
            return false;
        }
    }
}

// The table rows of one report row; false for any markup this layout does not draw itself.
bool parseLines(QStringView s, QList<Line> *lines)
{
    lines->clear();
    qsizetype i = 0;
    for (;;) {
        skipSpaces(s, &i);
        if (i >= s.size())
            return !lines->isEmpty();
        if (!takeTag(s, &i, u"<tr>"))
            return false;
        Line line;
        for (;;) {
            skipSpaces(s, &i);
            if (takeTag(s, &i, u"</tr>"))
                break;
            if (!takeTag(s, &i, u"<td"))
                return false;
            const qsizetype tagEnd = s.indexOf(u'>', i);
            if (tagEnd < 0 || (tagEnd > i && !isSpace(s.at(i))))
                return false;
            Cell cell;
            if (!cellAttributes(s.mid(i, tagEnd - i), &cell))
                return false;
            i = tagEnd + 1;
            const qsizetype textEnd = s.indexOf(u'<', i);
            if (textEnd < 0 || !cellText(s.mid(i, textEnd - i), &cell.text))
                return false;
            i = textEnd;
            if (!takeTag(s, &i, u"</td>"))
                return false;
            line << cell;
        }
        *lines << line;
    }
}

// The opening of the rows table: the <table> tag, then its column titles in a <thead>, which
// every page repeats.
bool headerOnly(QStringView tableOpen)
{
    static const QRegularExpression re(QStringLiteral("^<table\\b[^>]*>\\s*<thead>.*</thead>\\s*(<tbody>\\s*)?$"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    return re.match(tableOpen).hasMatch();
}

QTextTable *lastTable(QTextDocument *doc)
{
    const QList<QTextFrame *> frames = doc->rootFrame()->childFrames();
    return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.last());
}

// A long report whose rows table holds plain text cells: the title, the column titles and what
// follows the rows are laid out as text documents, the rows are measured and drawn here, a few
// microseconds a cell instead of the milliseconds a row of a text document takes.
class TableEngine : public ReportPages::Engine
{
public:
    static std::unique_ptr<TableEngine> create(const RenderedReport &parts, const RowTable &table, int resolution,
                                               const QSizeF &pageSize)
    {
        if (!headerOnly(table.tableOpen))
            return nullptr;
        auto engine = std::unique_ptr<TableEngine>(new TableEngine(parts, resolution, pageSize));
        if (!engine->measureTable(table))
            return nullptr;
        QList<Line> lines;
        for (const QString &row : parts.rows) {
            if (!parseLines(row, &lines))
                return nullptr;
            for (const Line &line : std::as_const(lines))
                if (line.size() != engine->mLeft.size())
                    return nullptr;
        }
        if (!engine->measureTail(table))
            return nullptr;
        return engine;
    }

    bool prepareMore() override
    {
        if (complete())
            return false;
        const int stopAt = int(mPages.size()) + kSlicePages;
        const int rows = int(mParts.rows.size());
        QList<Line> lines;
        while (mNext < rows && mPages.size() < stopAt) {
            parseLines(mParts.rows.at(mNext), &lines);
            const qreal h = rowHeight(lines);
            if (mPages.isEmpty() || (mY + h > mPageSize.height() && mNext > mPages.last().first)) {
                mPages << Page{mNext, mNext};
                mY = mPages.size() == 1 ? mFirstRowTop : mContinuedRowTop;
            }
            mY += h;
            ++mNext;
            mPages.last().end = mNext;
        }
        if (mNext == rows && !mDone) {
            // What follows the rows goes under the last one, or on a page of its own.
            if (mY + mTailHeight > mPageSize.height())
                mPages << Page{rows, rows};
            mDone = true;
        }
        return !complete();
    }
    // The page still taking rows is not counted until it is full.
    int pageCount() const override { return int(mPages.size()) - (mDone ? 0 : 1); }
    bool complete() const override { return mDone; }
    int rowsDone() const override { return mPages.size() > 1 ? mPages.at(pageCount() - 1).end : 0; }

    void paint(QPainter *painter, int page) const override
    {
        const Page &p = mPages.at(page);
        painter->save();
        // The title and column titles on the first page, the column titles on the others.
        const qreal top = page == 0 ? 0 : mTableTop;
        const qreal y0 = page == 0 ? mFirstRowTop : mContinuedRowTop;
        painter->save();
        painter->translate(0, y0 - mFirstRowTop);
        painter->setClipRect(QRectF(0, top, mPageSize.width(), mFirstRowTop - top));
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, top, mPageSize.width(), mFirstRowTop - top);
        context.palette.setColor(QPalette::Text, Qt::black);
        mHead->documentLayout()->draw(painter, context);
        painter->restore();

        qreal y = y0;
        QList<Line> lines;
        QList<qreal> rules{y};
        painter->setFont(mFont);
        painter->setPen(Qt::black);
        for (int r = p.first; r < p.end; ++r) {
            parseLines(mParts.rows.at(r), &lines);
            for (const Line &line : std::as_const(lines)) {
                y += drawLine(painter, line, y);
                rules << y;
            }
        }
        if (mBorder > 0 && p.end > p.first) {
            painter->setPen(QPen(mBorderColor, mBorder, Qt::SolidLine, Qt::FlatCap));
            for (const qreal x : mRules)
                painter->drawLine(QPointF(x, rules.first()), QPointF(x, rules.last()));
            for (const qreal ry : std::as_const(rules))
                painter->drawLine(QPointF(mRules.first() - mBorder / 2, ry), QPointF(mRules.last() + mBorder / 2, ry));
        }
        if (page == mPages.size() - 1 && mDone) {
            painter->translate(0, (p.end > p.first ? y : 0) - mTailOffset);
            QAbstractTextDocumentLayout::PaintContext tail;
            tail.palette.setColor(QPalette::Text, Qt::black);
            mTail->documentLayout()->draw(painter, tail);
        }
        painter->restore();
    }

    void giveTo(QThread *thread) override
    {
        ::giveTo(mHead.get(), thread);
        ::giveTo(mTail.get(), thread);
    }

private:
    struct Page {
        int first = 0;
        int end = 0;
    };

    TableEngine(const RenderedReport &parts, int resolution, const QSizeF &pageSize)
        : mParts(parts), mDevice(deviceOf(resolution)), mPageSize(pageSize)
    {
    }

    // The title and column titles, laid out with two rows of one-character cells under them:
    // where those rows stand gives where the report's rows go, in which font and how far apart.
    bool measureTable(const RowTable &table)
    {
        QList<Line> first;
        if (!parseLines(mParts.rows.first(), &first) || first.first().isEmpty())
            return false;
        const qsizetype columns = first.first().size();
        QString probe = QStringLiteral("<tr>");
        for (qsizetype c = 0; c < columns; ++c)
            probe += QStringLiteral("<td>0</td>");
        probe += QStringLiteral("</tr>");
        mHead = layoutOn(mParts.head + probe + probe + QStringLiteral("</table></body>"), &mDevice);
        QTextTable *rows = lastTable(mHead.get());
        mColumns = columnWidths(mParts, table, &mDevice, mPageSize.width());
        if (!rows || rows->columns() != columns || rows->rows() != table.rowsBefore + 2
            || mColumns.size() != columns)
            return false;
        QTextTableFormat format = rows->format();
        if (format.cellSpacing() > 0 && !format.borderCollapse())
            return false;
        format.setColumnWidthConstraints(mColumns);
        rows->setFormat(format);
        mHead->setTextWidth(mPageSize.width());

        auto blockOf = [rows](int row, int column) {
            return rows->cellAt(row, column).firstCursorPosition().block();
        };
        QAbstractTextDocumentLayout *layout = mHead->documentLayout();
        for (int c = 0; c < columns; ++c) {
            const QRectF r = layout->blockBoundingRect(blockOf(table.rowsBefore, c));
            mLeft << r.left();
            mRight << r.right();
        }
        const QTextBlock probeBlock = blockOf(table.rowsBefore, 0);
        const QTextLayout *text = probeBlock.layout();
        if (!text || text->lineCount() != 1)
            return false;
        mLineHeight = text->lineAt(0).height();
        mAscent = text->lineAt(0).ascent();
        mFont = probeBlock.begin().fragment().charFormat().font().resolve(mHead->defaultFont());
        const qreal firstText = layout->blockBoundingRect(probeBlock).top();
        const qreal pitch = layout->blockBoundingRect(blockOf(table.rowsBefore + 1, 0)).top() - firstText;
        mPad = (pitch - mLineHeight) / 2;
        if (mPad < 0)
            return false;
        mFirstRowTop = firstText - mPad;
        mTableTop = layout->blockBoundingRect(blockOf(0, 0)).top() - mPad;
        // The first row leaves room for some rows; a title taller than a page is left to the
        // text document.
        if (mFirstRowTop + 4 * pitch > mPageSize.height() || mTableTop < 0 || mTableTop >= mFirstRowTop)
            return false;

        mBorder = format.border() * mDevice.logicalDpiY() / 96.0;
        mBorderColor = format.borderBrush().style() == Qt::NoBrush ? QColor(Qt::darkGray) : format.borderBrush().color();
        const qreal gap = columns > 1 ? mLeft.at(1) - mRight.at(0) : 2 * mPad;
        mRules << mLeft.first() - gap / 2;
        for (int c = 0; c + 1 < columns; ++c)
            mRules << (mRight.at(c) + mLeft.at(c + 1)) / 2;
        mRules << mRight.last() + gap / 2;
        mMetrics.emplace(mFont, &mDevice);
        return continuedRowTop(probe, pitch);
    }

    // Where rows start on the pages after the first, under the repeated column titles: as the
    // text document places them, found by laying out probe rows over the first page.
    bool continuedRowTop(const QString &probe, qreal pitch)
    {
        const int count = int(mPageSize.height() / pitch) + 2;
        auto doc = layoutOn(mParts.head + probe.repeated(count) + QStringLiteral("</table></body>"), &mDevice);
        QTextTable *rows = lastTable(doc.get());
        if (!rows || rows->rows() < count)
            return false;
        QTextTableFormat format = rows->format();
        format.setColumnWidthConstraints(mColumns);
        rows->setFormat(format);
        doc->setPageSize(mPageSize);
        const int first = rows->rows() - count;
        for (int r = first; r < rows->rows(); ++r) {
            const QTextBlock block = rows->cellAt(r, 0).firstCursorPosition().block();
            const qreal top = doc->documentLayout()->blockBoundingRect(block).top();
            if (top >= mPageSize.height()) {
                mContinuedRowTop = top - mPageSize.height() - mPad;
                return mContinuedRowTop >= mFirstRowTop - mTableTop && mContinuedRowTop + 4 * pitch < mPageSize.height();
            }
        }
        return false;
    }

    // What follows the rows: more rows of the table (totals) or the end of the table, and the
    // rest of the page, as a text document of its own.
    bool measureTail(const RowTable &table)
    {
        static const QRegularExpression tableEnd(QStringLiteral("^\\s*</table\\s*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto end = tableEnd.match(mParts.tail);
        QString html = table.bodyOpen;
        if (end.hasMatch())
            html += mParts.tail.mid(end.capturedEnd());
        else
            html += table.tableOpen.left(table.tableOpen.indexOf(u'>') + 1) + mParts.tail;
        mTail = layoutOn(html, &mDevice);
        if (!end.hasMatch()) {
            QTextTable *rows = nullptr;
            const QList<QTextFrame *> frames = mTail->rootFrame()->childFrames();
            if (!frames.isEmpty())
                rows = qobject_cast<QTextTable *>(frames.first());
            if (!rows || rows->columns() != mColumns.size())
                return false;
            QTextTableFormat format = rows->format();
            format.setColumnWidthConstraints(mColumns);
            rows->setFormat(format);
        }
        mTail->setTextWidth(mPageSize.width());
        if (!end.hasMatch()) {
            // Its table continues the rows' borders.
            const QTextTable *rows = qobject_cast<QTextTable *>(mTail->rootFrame()->childFrames().first());
            const QTextBlock block = rows->cellAt(0, 0).firstCursorPosition().block();
            mTailOffset = mTail->documentLayout()->blockBoundingRect(block).top() - mPad;
        }
        mTailHeight = mTail->size().height() - mTailOffset;
        return mTailHeight < mPageSize.height() - mFirstRowTop;
    }

    // Lines of text a cell takes in its column.
    int linesOf(const Cell &cell, int column) const
    {
        const qreal width = mRight.at(column) - mLeft.at(column);
        if (!cell.wrap || cell.text.isEmpty() || mMetrics->horizontalAdvance(cell.text) <= width)
            return 1;
        QTextLayout layout(cell.text, mFont, &mDevice);
        return wrap(&layout, cell, width);
    }

    // Breaks a cell's text into lines of `width`, one under the other, as the text document
    // breaks it; the number of lines.
    int wrap(QTextLayout *layout, const Cell &cell, qreal width) const
    {
        QTextOption option(cell.align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        int lines = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lines * mLineHeight));
            ++lines;
        }
        layout->endLayout();
        return qMax(1, lines);
    }

    qreal lineHeight(const Line &line) const
    {
        int most = 1;
        for (int c = 0; c < line.size(); ++c)
            most = qMax(most, linesOf(line.at(c), c));
        return 2 * mPad + most * mLineHeight;
    }

    qreal rowHeight(const QList<Line> &lines) const
    {
        qreal h = 0;
        for (const Line &line : lines)
            h += lineHeight(line);
        return h;
    }

    qreal drawLine(QPainter *painter, const Line &line, qreal top) const
    {
        int most = 1;
        for (int c = 0; c < line.size(); ++c) {
            const Cell &cell = line.at(c);
            if (cell.text.isEmpty())
                continue;
            const qreal left = mLeft.at(c);
            const qreal width = mRight.at(c) - left;
            const qreal advance = mMetrics->horizontalAdvance(cell.text);
            if (!cell.wrap || advance <= width) {
                qreal x = left;
                if (cell.align & Qt::AlignRight)
                    x = left + width - advance;
                else if (cell.align & Qt::AlignHCenter)
                    x = left + (width - advance) / 2;
                painter->drawText(QPointF(x, top + mPad + mAscent), cell.text);
                continue;
            }
            QTextLayout layout(cell.text, mFont, &mDevice);
            most = qMax(most, wrap(&layout, cell, width));
            layout.draw(painter, QPointF(left, top + mPad));
        }
        return 2 * mPad + most * mLineHeight;
    }

    const RenderedReport mParts;
    mutable QImage mDevice;
    QSizeF mPageSize;
    std::unique_ptr<QTextDocument> mHead;
    std::unique_ptr<QTextDocument> mTail;
    QList<QTextLength> mColumns;
    QList<qreal> mLeft, mRight, mRules;
    QFont mFont;
    std::optional<QFontMetricsF> mMetrics;
    QColor mBorderColor;
    qreal mBorder = 0;
    qreal mLineHeight = 0;
    qreal mAscent = 0;
    qreal mPad = 0;
    qreal mTableTop = 0;
    qreal mFirstRowTop = 0;
    qreal mContinuedRowTop = 0;
    qreal mTailHeight = 0;
    qreal mTailOffset = 0;

    QList<Page> mPages;
    int mNext = 0;
    qreal mY = 0;
    bool mDone = false;
};

} // namespace

ReportPages::ReportPages(const RenderedReport &parts, const PageSpec &page, const QPageLayout &layout, int resolution)
    : mLayout(layout), mResolution(resolution), mRows(int(parts.rows.size()))
{
    const QSizeF pageSize = layout.paintRectPixels(resolution).size();
    const auto rowTable = page.continuous() || parts.rows.size() <= kFirstSliceRows ? std::nullopt : findRowTable(parts);
    if (rowTable) {
        if (auto table = TableEngine::create(parts, *rowTable, resolution, pageSize)) {
            table->prepareMore();
            mEngine = std::move(table);
            return;
        }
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

void ReportPages::giveTo(QThread *thread)
{
    mEngine->giveTo(thread);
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
    QImage image = deviceOf(mResolution, size);
    image.fill(Qt::white);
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
