#pragma once

#include "platform/core/migrations.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QTableView;
class Tfmmain;

// The data module: owns the program's one database connection for the whole run.
class TF_DM : public QObject
{
    Q_OBJECT
public:
    explicit TF_DM(QObject *parent = nullptr);
    ~TF_DM() override;

    // Reads boot.ini, brings the database into reach and connects; shows the database name on
    // the main window. When anything fails the configuration dialog is shown and false is
    // returned: the program must end.
    bool DataModuleCreate(Tfmmain *main);

    QSqlDatabase ADOConnection1() const;
    QString databaseName() const { return mDatabaseName; }
    QString lastError() const { return mLastError; }

    // A click on a data grid's column title: sorts the grid's rows (the rows not read yet are
    // read first) by that column, ascending on the first click, descending on the next click
    // on the same title, ascending again after that; a click on another title starts with
    // ascending. A long sort runs beside the program with the progress and 取消 (DataSet::sortBy).
    // Does nothing unless the grid shows an open data set (DataSet).
    static void SortByColumn(QTableView *grid, int column);

    // The schema scripts shipped inside the program (Migrations::shipped()).
    static QList<Migrations::Script> schemaScripts();

private:
    void showConfiguration(const QString &reason);

    QString mDatabaseName;
    QString mLastError;
};

extern TF_DM *F_DM;
