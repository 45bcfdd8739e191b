#pragma once

#include "app/core/pickquery.h"
#include "document/documentkind.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// Herbal prescriptions (cfs, cfm): lines are written as they are entered, the head when the
// prescription is saved.
namespace PrescriptionStore {

struct Head {
    QString number, date, mnemonic, source, doctor, pricedBy, patient, age, sex, address;
};

// Goods items with stock that a typed text stands for; rows 编号, 名称, 规格, 产地, 数量.
LineLookup findGoods(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());
// Is `goods` listed against a goods of the prescription, in either direction?
DbResult incompatible(const QString &number, qint64 goods, bool *found,
                      const QSqlDatabase &db = QSqlDatabase::database());
DbResult addLine(const QString &number, qint64 goods, double qty, const QSqlDatabase &db = QSqlDatabase::database());
// Every line of the goods on the prescription.
DbResult removeGoods(const QString &number, qint64 goods, const QSqlDatabase &db = QSqlDatabase::database());
DbResult saveHead(const Head &head, const QSqlDatabase &db = QSqlDatabase::database());
// The lines with their goods: F_spid, F_GoodsName, F_GoodsStyle, F_GoodsUnit, F_GoodsArea,
// F_qty, F_SalePrice2, f_hyj_1, lsje, hyje.
PickQuery lines(const QString &number, const QSqlDatabase &db = QSqlDatabase::database());

// The goods of the prescription whose total stock is below their quantity per dose.
DbResult shortPerDose(const QString &number, QList<qint64> *goods, const QSqlDatabase &db = QSqlDatabase::database());

// Saved prescriptions whose number is the trimmed text or whose mnemonic contains it (all for an
// empty text): F_cfbh, F_date, f_zjf, F_ys, F_hzxm, F_hznl, F_xb, F_dz, F_cfly, f_hjr.
PickQuery find(const QString &text);
// The lines of a saved prescription as its pick dialog lists them: 编号, 品名, 规格, 单位, 产地,
// 数量, 零售价, 批准文号.
PickQuery pickLines(const QString &number);
// The head of a saved prescription; false in *found when there is none.
DbResult loadHead(const QString &number, Head *head, bool *found, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PrescriptionStore
