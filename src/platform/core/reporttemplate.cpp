#include "platform/core/reporttemplate.h"

#include "platform/core/apppaths.h"
#include "platform/core/filecommit.h"
#include "platform/core/money.h"
#include "platform/core/numbertext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QRegularExpression>

#include <kainjow/mustache.hpp>

#include <cmath>
#include <optional>

namespace mu = kainjow::mustache;

namespace {

// Column names and tag names meet without regard to letter case: PostgreSQL hands back
// unquoted column names in lower case, SQLite as they were written. Only ASCII letters fold,
// which keeps UTF-8 names intact.
std::string asciiLower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

class CaseInsensitiveContext : public mu::context<std::string>
{
public:
    explicit CaseInsensitiveContext(const mu::data *root) : mu::context<std::string>(root) {}
    const mu::data *get(const std::string &name) const override
    {
        return mu::context<std::string>::get(asciiLower(name));
    }
    // Partials would render column values as templates; templates have none.
    const mu::data *get_partial(const std::string &) const override { return nullptr; }
};

// What the escaped characters become, one list for the template engine's values and the
// stamped rows' values; null for characters that stay.
const char *entityOf(char16_t c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
    }
}

std::string htmlEscape(const std::string &s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (const char c : s) {
        if (const char *entity = entityOf(char16_t(static_cast<unsigned char>(c))))
            out += entity;
        else
            out += c;
    }
    return out;
}

QString htmlEscaped(const QString &s)
{
    QString out;
    out.reserve(s.size() + s.size() / 8);
    for (const QChar c : s) {
        if (const char *entity = entityOf(c.unicode()))
            out += QLatin1String(entity);
        else
            out += c;
    }
    return out;
}

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return NumberText::plain(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.toString();
    }
}

std::optional<double> numberOf(const QVariant &v)
{
    if (NumberText::isNumber(v.metaType()))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

// Empty values are false, so {{#pjms}}…{{/pjms}} shows only when there is a mark, and a
// row's empty cell never falls through to the head field of the same name.
mu::data textData(const QString &text)
{
    if (text.isEmpty())
        return mu::data(mu::data::type::bool_false);
    return mu::data(text.toStdString());
}

QString twoDecimals(double v)
{
    return NumberText::formatted(v, QStringLiteral("0.00"));
}

// The rows of a long report are not rendered by the template engine one by one: it renders
// one row whose values are these stamps, and each row is that text with its values put in.
// A stamp is two control characters around the column's number, which no escaping touches.
const QChar kStampOpen(0x01);
const QChar kStampClose(0x02);

QString stampOf(int i)
{
    return kStampOpen + QString::number(i) + kStampClose;
}

// Whether a template's rows section is stamped: one section, nothing in it but plain values
// ({{name}}, no sections inside, no unescaped values), no changed delimiters.
bool rowsAreStamped(const QString &text)
{
    static const QRegularExpression section(QStringLiteral(R"(\{\{\s*#\s*rows\s*\}\}(.*?)\{\{\s*/\s*rows\s*\}\})"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral(R"(\{\{(.*?)\}\})"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression anyRows(QStringLiteral(R"(\{\{\s*[#^/]\s*rows\s*\}\})"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (text.contains(QStringLiteral("{{=")) || text.contains(kStampOpen) || text.contains(kStampClose))
        return false;
    const auto m = section.match(text);
    if (!m.hasMatch() || text.count(anyRows) != 2)
        return false;
    const QString inside = m.captured(1);
    if (inside.contains(QStringLiteral("{{{")))
        return false;
    for (auto it = tag.globalMatch(inside); it.hasNext();) {
        const QString name = it.next().captured(1).trimmed();
        if (name.isEmpty() || QStringLiteral("#^/{&>=").contains(name.front()))
            return false;
    }
    return true;
}

// The stamped row text cut at its stamps: literal, column, literal, ... literal.
struct StampedRow {
    QStringList literals;
    QList<int> columns;

    StampedRow(const QString &stamped, const QList<int> &used)
    {
        qsizetype pos = 0;
        for (;;) {
            const qsizetype open = stamped.indexOf(kStampOpen, pos);
            const qsizetype close = open < 0 ? -1 : stamped.indexOf(kStampClose, open);
            if (close < 0)
                break;
            literals << stamped.mid(pos, open - pos);
            columns << used.at(stamped.mid(open + 1, close - open - 1).toInt());
            pos = close + 1;
        }
        literals << stamped.mid(pos);
    }

    // Values escaped as the template engine escapes them.
    QString with(const QVariantList &values) const
    {
        QString row = literals.first();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            row += htmlEscaped(valueText(c < values.size() ? values.at(c) : QVariant()));
            row += literals.at(i + 1);
        }
        return row;
    }
};

// Every row but the last carries what stands between it and the next.
QStringList stampRows(const QString &inner, const QString &last, const ReportData &data, const QList<int> &used)
{
    const StampedRow innerRow(inner, used), lastRow(last, used);
    QStringList rows;
    rows.reserve(data.rows.size());
    for (qsizetype r = 0; r < data.rows.size(); ++r)
        rows << (r + 1 < data.rows.size() ? innerRow : lastRow).with(data.rows.at(r));
    return rows;
}

mu::data buildData(const ReportData &data, const ReportMarks &marks, bool stamped, QList<int> *usedColumns)
{
    // The first of several columns with one name wins (a "select *" over a join repeats the
    // key column).
    QList<int> used;
    QList<std::string> keys;
    const auto name = [&](int c, const QString &text) {
        const std::string key = asciiLower(text.trimmed().toStdString());
        if (key.empty() || keys.contains(key))
            return;
        used << c;
        keys << key;
    };
    for (int c = 0; c < data.columns.size(); ++c)
        name(c, data.columns.at(c));
    for (int c = 0; c < data.columns.size() && c < data.titles.size(); ++c)
        name(c, data.titles.at(c));

    mu::data root;
    mu::list rows;
    rows.reserve(data.rows.size());
    QList<double> sums(used.size(), 0.0);
    QList<int> counts(used.size(), 0);
    QList<bool> numeric(used.size(), true);

    if (usedColumns)
        *usedColumns = used;
    if (stamped) {
        // Two, so that what stands between two rows comes out too.
        mu::data row;
        for (int i = 0; i < used.size(); ++i)
            row.set(keys.at(i), mu::data(stampOf(i).toStdString()));
        rows.push_back(row);
        rows.push_back(std::move(row));
    }
    for (int r = 0; r < data.rows.size(); ++r) {
        const QVariantList &values = data.rows.at(r);
        mu::data row;
        for (int i = 0; i < used.size(); ++i) {
            const int c = used.at(i);
            const QVariant v = c < values.size() ? values.at(c) : QVariant();
            const QString text = valueText(v);
            if (!stamped)
                row.set(keys.at(i), textData(text));
            if (r == 0)
                root.set(keys.at(i), textData(text));
            if (text.trimmed().isEmpty())
                continue;
            if (const auto n = numberOf(v)) {
                sums[i] += *n;
                ++counts[i];
            } else {
                numeric[i] = false;
            }
        }
        if (!stamped)
            rows.push_back(std::move(row));
    }
    if (data.rows.isEmpty())
        for (const auto &key : keys)
            root.set(key, mu::data(mu::data::type::bool_false));

    mu::data sum, sum2, count;
    for (int i = 0; i < used.size(); ++i) {
        if (!numeric.at(i))
            continue;
        sum.set(keys.at(i), mu::data(Money::numberText(sums.at(i)).toStdString()));
        sum2.set(keys.at(i), mu::data(twoDecimals(sums.at(i)).toStdString()));
        count.set(keys.at(i), mu::data(QString::number(counts.at(i)).toStdString()));
    }
    // A window's variables win over columns of the same name; the report's own names, set
    // last, win over both.
    for (const auto &[name, value] : marks.variables) {
        const std::string key = asciiLower(name.trimmed().toStdString());
        if (!key.empty())
            root.set(key, textData(value));
    }
    // A year's rows are hundreds of thousands of values: moved into the tree, not copied.
    root.set("rows", mu::data(mu::data::type::list));
    const_cast<mu::list &>(root.get("rows")->list_value()) = std::move(rows);
    root.set("sum", sum);
    root.set("sum2", sum2);
    root.set("count", count);
    root.set("rowcount", mu::data(QString::number(data.rows.size()).toStdString()));
    root.set("pjms", textData(marks.reprintMark));
    root.set("dybj", textData(marks.printMark));
    return root;
}

std::optional<double> lengthMm(const QString &token)
{
    QString t = token;
    if (t.endsWith(u"mm"))
        t.chop(2);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 5000)
        return std::nullopt;
    return v;
}

bool parseSize(const QString &content, QSizeF *size)
{
    static const QHash<QString, QPageSize::PageSizeId> named{
        {QStringLiteral("a3"), QPageSize::A3},       {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},       {QStringLiteral("b5"), QPageSize::B5},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal},
    };
    QStringList tokens = content.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    bool landscape = false;
    if (!tokens.isEmpty() && (tokens.last() == u"landscape" || tokens.last() == u"portrait")) {
        landscape = tokens.takeLast() == u"landscape";
    }
    QSizeF s;
    if (tokens.size() == 1 && named.contains(tokens.first())) {
        s = QPageSize(named.value(tokens.first())).size(QPageSize::Millimeter);
    } else if (tokens.size() == 2) {
        const auto w = lengthMm(tokens.at(0));
        if (!w || *w <= 0)
            return false;
        if (tokens.at(1) == u"auto" || tokens.at(1) == u"continuous") {
            if (landscape)
                return false;
            s = QSizeF(*w, 0);
        } else {
            const auto h = lengthMm(tokens.at(1));
            if (!h || *h <= 0)
                return false;
            s = QSizeF(*w, *h);
        }
    } else {
        return false;
    }
    if (landscape)
        s.transpose();
    *size = s;
    return true;
}

bool parseMargins(const QString &content, QMarginsF *margins)
{
    const QStringList tokens = content.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<double> v;
    for (const QString &t : tokens) {
        const auto mm = lengthMm(t);
        if (!mm)
            return false;
        v << *mm;
    }
    // CSS order: top, right, bottom, left.
    switch (v.size()) {
    case 1: *margins = QMarginsF(v[0], v[0], v[0], v[0]); return true;
    case 2: *margins = QMarginsF(v[1], v[0], v[1], v[0]); return true;
    case 3: *margins = QMarginsF(v[1], v[0], v[1], v[2]); return true;
    case 4: *margins = QMarginsF(v[3], v[0], v[1], v[2]); return true;
    default: return false;
    }
}

} // namespace

bool PageSpec::parse(const QString &html, PageSpec *spec, QString *error)
{
    static const QRegularExpression metaRe(QStringLiteral("<meta\\b([^>]*)>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attrRe(
        QStringLiteral("([A-Za-z][-A-Za-z0-9_:]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>/]+))"));
    PageSpec result;
    auto it = metaRe.globalMatch(html);
    while (it.hasNext()) {
        const QString attrs = it.next().captured(1);
        QString name, content;
        auto ai = attrRe.globalMatch(attrs);
        while (ai.hasNext()) {
            const auto m = ai.next();
            const QString value = m.captured(2) + m.captured(3) + m.captured(4);
            const QString key = m.captured(1).toLower();
            if (key == u"name")
                name = value.trimmed().toLower();
            else if (key == u"content")
                content = value.trimmed();
        }
        if (name == u"page-size" && !parseSize(content, &result.sizeMm)) {
            if (error)
                *error = QStringLiteral("页面大小无法识别：%1").arg(content);
            return false;
        }
        if (name == u"page-margins" && !parseMargins(content, &result.marginsMm)) {
            if (error)
                *error = QStringLiteral("页边距无法识别：%1").arg(content);
            return false;
        }
    }
    const QMarginsF &m = result.marginsMm;
    if (m.left() + m.right() >= result.sizeMm.width()
        || (!result.continuous() && m.top() + m.bottom() >= result.sizeMm.height())) {
        if (error)
            *error = QStringLiteral("页边距大于页面");
        return false;
    }
    *spec = result;
    return true;
}

QString ReportTemplate::fileFor(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString wanted = trimmed + extension();
    const QString direct = AppPaths::fileInFolder(folderName(), wanted);
    if (direct.isEmpty() || QFileInfo::exists(direct))
        return direct;
    const QDir dir(AppPaths::folder(folderName()));
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return direct;
}

bool ReportTemplate::open(const QString &name, IfMissing ifMissing, QString *error)
{
    mName = name.trimmed();
    mPath = fileFor(name);
    mText.clear();
    if (mPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("模版名称无效：%1").arg(mName);
        return false;
    }
    QFile file(mPath);
    if (!file.exists()) {
        if (ifMissing == IfMissing::StartEmpty)
            return true;
        if (error)
            *error = QStringLiteral("模版文件不存在：%1").arg(mPath);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("模版文件无法读取：%1").arg(mPath);
        return false;
    }
    mText = QString::fromUtf8(file.readAll());
    return true;
}

bool ReportTemplate::save(QString *error) const
{
    if (mPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("模版名称无效：%1").arg(mName);
        return false;
    }
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    QString why;
    if (!FileCommit::writeWhole(mPath, mText.toUtf8(), &why)) {
        if (error)
            *error = QStringLiteral("模版文件无法保存：%1").arg(why);
        return false;
    }
    return true;
}

namespace {

// Marks where each row's text begins and ends in the output. Values are HTML-escaped, so no
// cell can hold these; they are removed again before anyone sees the HTML.
const QString kRowBegin = QStringLiteral("<!--pharmacy:row{-->");
const QString kRowEnd = QStringLiteral("<!--pharmacy:}row-->");

// A section tag alone on its line takes its line with it when rendered; the marks go where
// that leaves the row's own lines untouched, so the output is the same with or without them.
QString withRowMarks(const QString &text)
{
    static const QRegularExpression tags(
        QStringLiteral(R"((?:^|(?<=\n))([ \t]*\{\{\s*#\s*rows\s*\}\}[ \t]*(?:\r?\n|$))|(\{\{\s*#\s*rows\s*\}\}))"
                       R"(|(\r?\n[ \t]*\{\{\s*/\s*rows\s*\}\})(?=[ \t]*(?:\r?\n|$))|(\{\{\s*/\s*rows\s*\}\}))"),
        QRegularExpression::CaseInsensitiveOption);
    QString marked;
    marked.reserve(text.size() + 64);
    qsizetype pos = 0;
    auto it = tags.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        marked += QStringView(text).mid(pos, m.capturedStart() - pos);
        if (m.capturedLength(1) > 0 || m.capturedLength(2) > 0)
            marked += m.captured() + kRowBegin;
        else
            marked += kRowEnd + m.captured();
        pos = m.capturedEnd();
    }
    marked += QStringView(text).mid(pos);
    return marked;
}

// Cuts the marked output into head, rows and tail. Only one run of rows, one text per data
// row, is cut; anything else (two rows sections, a section inside a row) stays whole.
RenderedReport cutAtRows(const QString &marked, qsizetype rowCount)
{
    RenderedReport out;
    QStringList rows;
    rows.reserve(rowCount);
    qsizetype pos = 0, first = -1, last = -1;
    bool cut = true;
    for (;;) {
        const qsizetype begin = marked.indexOf(kRowBegin, pos);
        if (begin < 0)
            break;
        const qsizetype end = marked.indexOf(kRowEnd, begin);
        const qsizetype next = marked.indexOf(kRowBegin, begin + kRowBegin.size());
        if (end < 0 || (next >= 0 && next < end)
            || (first >= 0 && !QStringView(marked).mid(last, begin - last).trimmed().isEmpty())) {
            cut = false;
            break;
        }
        // The line break between two rows belongs to the row before.
        if (first >= 0)
            rows.last() += QStringView(marked).mid(last, begin - last);
        if (first < 0)
            first = begin;
        rows << marked.mid(begin + kRowBegin.size(), end - begin - kRowBegin.size());
        pos = last = end + kRowEnd.size();
    }
    if (cut && first >= 0 && rows.size() == rowCount && marked.indexOf(kRowEnd, last) < 0) {
        out.head = marked.left(first);
        out.rows = std::move(rows);
        out.tail = marked.mid(last);
        return out;
    }
    out.head = marked;
    out.head.remove(kRowBegin);
    out.head.remove(kRowEnd);
    return out;
}

} // namespace

namespace {

bool gRowStamping = true;

bool renderParts(const QString &text, const ReportData &data, const ReportMarks &marks, bool stamped,
                 RenderedReport *out, QString *error)
{
    mu::mustache tmpl(withRowMarks(text).toStdString());
    if (!tmpl.is_valid()) {
        if (error)
            *error = QStringLiteral("模版有错误：%1").arg(QString::fromStdString(tmpl.error_message()));
        return false;
    }
    tmpl.set_custom_escape(htmlEscape);
    QList<int> used;
    const mu::data root = buildData(data, marks, stamped, &used);
    CaseInsensitiveContext context(&root);
    const std::string rendered = tmpl.render(context);
    if (!tmpl.is_valid()) {
        if (error)
            *error = QStringLiteral("模版有错误：%1").arg(QString::fromStdString(tmpl.error_message()));
        return false;
    }
    if (!out)
        return true;
    if (!stamped) {
        *out = cutAtRows(QString::fromStdString(rendered), data.rows.size());
        return true;
    }
    RenderedReport parts = cutAtRows(QString::fromStdString(rendered), 2);
    if (parts.rows.size() != 2)
        return renderParts(text, data, marks, false, out, error);
    parts.rows = stampRows(parts.rows.at(0), parts.rows.at(1), data, used);
    *out = std::move(parts);
    return true;
}

} // namespace

void ReportTemplate::setRowStamping(bool on)
{
    gRowStamping = on;
}

bool ReportTemplate::render(const QString &text, const ReportData &data, const ReportMarks &marks,
                            RenderedReport *out, QString *error)
{
    bool stamped = gRowStamping && out && data.rows.size() > 1 && rowsAreStamped(text);
    for (const auto &[name, value] : marks.variables)
        stamped = stamped && !value.contains(kStampOpen);
    return renderParts(text, data, marks, stamped, out, error);
}

bool ReportTemplate::render(const QString &text, const ReportData &data, const ReportMarks &marks,
                            QString *html, QString *error)
{
    RenderedReport parts;
    if (!render(text, data, marks, &parts, error))
        return false;
    if (html)
        *html = parts.html();
    return true;
}
