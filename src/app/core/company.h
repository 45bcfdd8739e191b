#pragma once

#include "platform/core/dbresult.h"

#include <QStringList>

// The company information: the first row of table Organize. Widget-free.
namespace Company {

// The fields in the order the window shows them: name, manager, address, post code,
// telephone, fax, bank account, tax number.
inline constexpr int FieldCount = 8;

// The name the company goes by while none is stored: a new row starts with it, and a receipt
// printed from a database whose table is empty (filled by an import) heads with it.
QString defaultName();

struct Info {
    int id = 0;
    QStringList values; // FieldCount texts
};

// The first row; when the table is empty, a row named `defaultName` is created first.
DbResult loadOrCreate(const QString &defaultName, Info *out);
// Writes every field of the row with that id.
DbResult save(const Info &info);

} // namespace Company
