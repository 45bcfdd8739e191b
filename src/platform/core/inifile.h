#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A Windows-style INI file: sections and keys are matched without regard to letter case,
// a missing key reads as empty, values keep the order in which they were first written.
class IniFile
{
public:
    // Reads the file; a missing or unreadable file gives an empty IniFile. Lines that are
    // neither a section header nor key=value are ignored.
    static IniFile load(const QString &path);

    bool existed() const { return mExisted; }
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes a key; true when the section held it.
    bool remove(const QString &section, const QString &key);
    // Rewrites a section so that the given keys come first, in that order; keys the section
    // held besides them follow unchanged.
    void setSection(const QString &section, const QList<QPair<QString, QString>> &values);

    // Writes atomically with file mode 0600 (the file may hold a database password).
    bool save(const QString &path, QString *error = nullptr) const;

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QList<Section> mSections;
    bool mExisted = false;
};
