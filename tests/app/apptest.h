#pragma once

// Small helpers shared by the shell's window tests.

#include "platform/core/passwordhash.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include <sodium.h>

namespace apptest {

// A valid password hash at the lowest cost, so fixtures with many users stay quick; the
// program's own hashes (PasswordHash::make) are checked where users are added through it.
inline QString cheapHash(const QString &password)
{
    if (sodium_init() < 0)
        qFatal("sodium_init");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        qFatal("crypto_pwhash_str");
    return QString::fromLatin1(out);
}

// A user written straight into the table; returns its id.
inline int addUser(const QString &name, const QString &password, const QString &rights = QStringLiteral("1"),
                   const QVariant &returnFlag = QVariant())
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO users (usrnam, usrpwd, qx, lsth) VALUES (?, ?, ?, ?) RETURNING users"));
    q.addBindValue(name);
    q.addBindValue(cheapHash(password));
    q.addBindValue(rights);
    q.addBindValue(returnFlag.isValid() ? returnFlag : QVariant(QMetaType(QMetaType::QString)));
    if (!q.exec() || !q.next())
        qFatal("addUser: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

inline QString storedHash(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT usrpwd FROM users WHERE users = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

inline int count(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        qFatal("count: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

inline void writeBootIni(const QString &dir, const QByteArray &emsLines)
{
    QFile f(QDir(dir).filePath(QStringLiteral("boot.ini")));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("boot.ini");
    f.write("[EMS]\nserver=(local)\ndatabase=x\n" + emsLines);
}

// Login dialog steps: pick the user, type the password, press "确定&E".
inline void tryLogin(QDialog *d, const QString &name, const QString &password)
{
    auto *users = d->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
    users->setCurrentIndex(users->findText(name, Qt::MatchExactly));
    d->findChild<QLineEdit *>(QStringLiteral("RzEdit1"))->setText(password);
    d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
}

// The dialog's result as Modal::exec would give it, after the hook has acted.
inline int resultOf(QDialog *d)
{
    const int r = d->isVisible() ? QDialog::Rejected : d->result();
    d->hide();
    return r;
}

} // namespace apptest
