/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of key/value
 * pairs, and reads and writes it as UTF-8 text. load builds the lists line by line, the accessors
 * find sections and keys without regard to letter case through findSection, and save writes
 * everything back in list order. quoteIfNeeded and unquote form a pair, so a value's blanks at
 * either end survive a save and reload.
 */
#include "platform/core/inifile.h"

#include "platform/core/filecommit.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

namespace {

// Trims, then drops one pair of matching double or single quotes, so a quoted value of blank, x,
// blank reads back with both blanks; mismatched quotes stay as they are.
QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        return v.mid(1, v.size() - 2);
    return v;
}

// A value with blanks at either end is written in quotes, so it reads back as written.
QString quoteIfNeeded(const QString &v)
{
    if (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()))
        return u'"' + v + u'"';
    return v;
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    IniFile ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    // Set only once the file has opened, so an unreadable file reports the same as a missing one.
    ini.mExisted = true;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    // Key lines before the first section header have no section and are dropped.
    Section *current = nullptr;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        const QString line = raw.trimmed();
        // Only a whole line can be a comment: a ';' or '#' later in a line stays part of the
        // value.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                continue;
            const QString name = line.mid(1, close - 1).trimmed();
            // A header seen a second time continues the earlier section instead of starting a new
            // one.
            current = ini.findSection(name);
            if (!current) {
                ini.mSections.append(Section{name, {}});
                current = &ini.mSections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines with no '=' and lines starting with '=', which would give an empty key.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1));
        bool replaced = false;
        // A key repeated within a section keeps its first position and takes the last value read.
        for (auto &e : current->entries) {
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                e.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.append({key, value});
    }
    return ini;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (auto &s : mSections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const auto &s : mSections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return QString();
    for (const auto &e : s->entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return e.second;
    return QString();
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        mSections.append(Section{section, {}});
        s = &mSections.last();
    }
    for (auto &e : s->entries) {
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            e.second = value;
            return;
        }
    }
    s->entries.append({key, value});
}

bool IniFile::remove(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return false;
    // Drops every entry matching the key in any letter case; the section itself stays even when
    // emptied.
    return s->entries.removeIf([&](const QPair<QString, QString> &e) {
        return e.first.compare(key, Qt::CaseInsensitive) == 0;
    }) > 0;
}

void IniFile::setSection(const QString &section, const QList<QPair<QString, QString>> &values)
{
    Section *s = findSection(section);
    if (!s) {
        mSections.append(Section{section, {}});
        s = &mSections.last();
    }
    // Keeps the entries that no given key names: a section of b=1, c=2 set with a=9, b=5 becomes
    // a=9, b=5, c=2.
    QList<QPair<QString, QString>> rest;
    for (const auto &e : s->entries) {
        bool given = false;
        for (const auto &v : values)
            given = given || v.first.compare(e.first, Qt::CaseInsensitive) == 0;
        if (!given)
            rest.append(e);
    }
    s->entries = values + rest;
}

bool IniFile::save(const QString &path, QString *error) const
{
    QByteArray out;
    for (const auto &s : mSections) {
        out += '[' + s.name.toUtf8() + "]\n";
        for (const auto &e : s.entries)
            out += e.first.toUtf8() + '=' + quoteIfNeeded(e.second).toUtf8() + '\n';
    }
    // The file holds the database password: the owner's alone.
    return FileCommit::writeWhole(path, out, error, FileCommit::Access::Secret);
}
