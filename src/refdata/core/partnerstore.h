#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One business partner (a row of table client) as the partner editor shows it. Texts are as
// stored; a NULL reads as an empty text.
struct Partner {
    qint64 id = 0;        // F_ksid; 0 for a partner not stored yet
    QString typeCode;     // F_clientno: a 2-character clientstyle code, empty at the tree's root
    QString name;         // F_clientname
    QString shortCode;    // F_simplename
    QString address;      // f_address
    QString telephone;    // F_telephone
    QString linkman;      // f_linkman
    QString remark;       // f_remark
    QString licenceNo;    // f_mlno (营业证号)
    QString gspNo;        // f_gspno
    QString permitNo;     // f_plno (许可证号)
    QString gmpNo;        // f_gmpno
    QString kindText;     // f_clientstyle (客商类型, free text)
    QString postcode;     // f_postcode
    bool nonDrug = false; // f_flag = 1 (非药品供应商)
};

// A partner type of table clientstyle, for the partner window's tree.
struct PartnerType {
    QString code; // trimmed
    QString name; // trimmed
};

// Table client for the partner windows: the partner types, the lists the windows show, and
// the partner editor's reads and writes. Every typed value is bound. Partners::lookup
// (partners.h) answers what a typed locate text stands for.
class PartnerStore
{
public:
    explicit PartnerStore(const QSqlDatabase &db = QSqlDatabase::database()) : mDb(db) {}

    // The types whose code is exactly two characters long, in the order the database returns
    // them.
    DbResult types(QList<PartnerType> *out) const;

    // What the partner window lists: every type (the root) or the partners whose type code
    // begins with `typeCode`, non-drug suppliers only when `withNonDrug`.
    struct Condition {
        bool allTypes = true;
        QString typeCode;
        bool withNonDrug = false;
    };
    // Columns F_ksid, F_clientno, f_clientname, f_address, F_telephone, F_linkman,
    // f_simplename, f_clientstyle, F_postcode, in id order.
    static PickQuery listQuery(const Condition &condition);

    // Every partner, non-drug suppliers included (the supplier list): F_ksid, F_ClientName,
    // F_Address, F_Telephone, F_LinkMan, F_MLNO, F_PLNO, in id order.
    static PickQuery supplierListQuery();

    // The partner whose id is the trimmed text; `found` false for a text that is no id or
    // names no partner.
    DbResult load(const QString &idText, Partner *out, bool *found) const;
    // Adds `p` (its id is ignored) and gives the id the database chose.
    DbResult insert(const Partner &p, qint64 *newId = nullptr) const;
    // Writes every field of `p` onto the row of p.id, its type code excepted. A partner that
    // no longer exists is a failure, not a silent success.
    DbResult update(const Partner &p) const;
    // Deletes the partner of `id`; a partner already gone is no failure.
    DbResult remove(qint64 id) const;

private:
    QSqlDatabase mDb;
};
