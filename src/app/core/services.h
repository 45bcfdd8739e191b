#pragma once

#include <QByteArray>
#include <QChar>
#include <QSqlDatabase>
#include <QString>

// Services the main window offers every window. They need no window: each works on the
// given connection (the program's one connection by default) and keeps no state.

// The next number of a number key (`sysid.f_proofname`): the trimmed prefix followed by the
// counter in seven digits ("JH" and 22 give "JH0000022"); the counter advances on every call.
// A counter outside 1..9999999 or a key without a row gives the empty text.
// The read and the advance are one statement, so two workstations never draw the same number;
// inside an open Transaction on `db` the draw belongs to it (a rolled-back save gives its
// number back).
QString NextDocumentNumber(const QString &key, QSqlDatabase db = QSqlDatabase::database());

// The server's date "yyyy-MM-dd", its time of day "hh:mm:ss", and its date 1095 days on (the
// default expiry of an accepted line).
QString ServerDateText(QSqlDatabase db = QSqlDatabase::database());
QString ServerTimeText(QSqlDatabase db = QSqlDatabase::database());
QString DefaultExpiryText(QSqlDatabase db = QSqlDatabase::database());

// The print mark (system parameter "dybj"); the row is created with "*" when missing.
// Every caller passes "dybj".
QString PrintMarkText(const QString &name = QStringLiteral("dybj"),
                      QSqlDatabase db = QSqlDatabase::database());

// Pinyin initial of a GB2312 level-1 character: "A".."Z", or a blank for anything else
// (ASCII, symbols, level-2 characters, text GBK cannot encode).
// getpyCode takes the code first byte * 256 + second byte of the GBK encoding.
QChar getpyCode(uint code);
QChar getpy(const QByteArray &gbkBytes);
QChar getpy(const QString &text); // the first character of text
QChar getpy(QChar ch);

// One initial per character of `name` (a blank where getpy gives one), lower-cased:
// "阿莫西林胶囊" gives "amxljn", "维C银翘片" gives "w yqp".
QString PinyinInitials(const QString &name);

// A LIKE pattern that finds `text` anywhere in a column, with the user's "%" and "_" taken
// literally: bind it to "column LIKE ? ESCAPE '\'" (one backslash).
QString LikeContains(const QString &text);

