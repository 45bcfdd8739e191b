#pragma once

// Business partners for the partner window, store and supplier list tests. The database comes
// with the types 01 供应商, 02 生产企业, 03 购货单位.

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace partnerfixture {

struct Row {
    QString type, name, shortCode, address, telephone, linkman, licence, permit;
    int flag = 0;
};

inline qint64 addPartner(const Row &r)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename, f_address, F_telephone,"
                             " f_linkman, f_mlno, f_plno, f_flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING F_ksid"));
    for (const QString &v : {r.type, r.name, r.shortCode, r.address, r.telephone, r.linkman, r.licence, r.permit})
        q.addBindValue(v);
    q.addBindValue(r.flag);
    if (!q.exec() || !q.next())
        qFatal("addPartner: %s", qPrintable(q.lastError().text()));
    return q.value(0).toLongLong();
}

struct Ids {
    qint64 guangyao, jiuzhoutong, sanjiu, oddments, hospital;
};

// Two suppliers whose short codes contain "gy", a non-drug supplier, a maker and a partner
// filed at the root (no type).
inline Ids seed()
{
    Ids ids;
    ids.guangyao = addPartner({"01", "广药集团", "gyjt", "广州市沙面北街45号", "020-81218888", "李明", "YY001", "XK001"});
    ids.jiuzhoutong = addPartner({"01", "九州通医药", "jztyy", "武汉市汉阳区", "027-84683017", "王芳", "YY002", "XK002"});
    ids.sanjiu = addPartner({"02", "华润三九", "hrsj", "深圳市龙华区", "0755-83360999", "张强", "SC003", "XK003"});
    ids.oddments = addPartner({"01", "杭州日用百货", "hzgyrybh", "杭州市上城区", "0571-87001234", "赵丽", "BH004", "",
                               1});
    ids.hospital = addPartner({"", "市第一医院", "sdyyy", "市府路1号", "0571-88880000", "陈医生", "", ""});
    return ids;
}

inline QVariant partnerValue(qint64 id, const QString &column)
{
    QSqlQuery q;
    // The column names come from the tests themselves.
    q.prepare(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM client WHERE F_ksid = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

inline int partnerCount()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM client")) || !q.next())
        qFatal("count: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

} // namespace partnerfixture
