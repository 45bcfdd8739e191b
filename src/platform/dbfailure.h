#pragma once

#include "platform/core/dbresult.h"

#include <QString>

class QWidget;

// The one way a window reports a failed database step: the user reads what failed (`what`,
// e.g. "保存会员信息失败"), the log gets the database's reason. A step the disk refused (full,
// a file past the size limit) says that reason in a second line. A failure the lost database
// connection caused says so in a second line (see DatabaseLink::takeNote). Returns r.ok, so a
// window can write `if (!reportIfFailed(store.save(m), "保存失败", this)) return;`.
bool reportIfFailed(const DbResult &r, const QString &what, QWidget *parent = nullptr);
