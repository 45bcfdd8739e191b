#pragma once

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QVariantList>

// The query builder a window keeps to let its user compose a WHERE clause from a list of
// fields without typing SQL. The owner lists the fields ("caption?column?type letter?extra"),
// optionally a date column with its preset range, and calls Execute, which runs the condition
// dialog.
class TRQNQuery : public QObject
{
    Q_OBJECT
public:
    explicit TRQNQuery(QObject *owner = nullptr);

    QStringList Field;
    QString DateSeperate = QStringLiteral("'");
    QFont QryFormFont;
    QString QryFormCaption = QStringLiteral("查询");
    QString QryWhere = QStringLiteral("WHERE");
    bool DateBetween = false;
    QString DateFieldValue; // "caption?column"
    QDateTime DateStart;
    QDateTime DateEnd;

    // True when the user pressed "F8 执行"; the texts below then hold the conditions.
    bool Execute();

    // The WHERE text as the user is shown it, values written in.
    QString WhereText;
    // The same with a "?" for every value, and the values to bind in order: what runs.
    QString SqlWhere;
    QVariantList SqlValues;
};
