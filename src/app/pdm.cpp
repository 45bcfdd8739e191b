/*
 * Keeps the global F_DM pointing at the live data module and opens the default QSqlDatabase from
 * the boot.ini settings. Any failure shows the configuration dialog. ADOConnection1 fetches the
 * default connection by name instead of storing it. SortByColumn toggles the sort of the DataSet a
 * grid shows.
 */
#include "app/pdm.h"

#include "app/conf.h"
#include "app/dataset.h"
#include "app/pmain.h"
#include "platform/core/apppaths.h"
#include "platform/core/connection.h"
#include "platform/modal.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTableView>

TF_DM *F_DM = nullptr;

TF_DM::TF_DM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("F_DM"));
    F_DM = this;
}

TF_DM::~TF_DM()
{
    // Clears the global only while it still points here, so a newer module is not unset.
    if (F_DM == this)
        F_DM = nullptr;
}

QList<Migrations::Script> TF_DM::schemaScripts()
{
    return Migrations::shipped();
}

QSqlDatabase TF_DM::ADOConnection1() const
{
    return QSqlDatabase::database();
}

bool TF_DM::DataModuleCreate(Tfmmain *main)
{
    const QString ini = AppPaths::bootIni();
    if (!QFileInfo::exists(ini)) {
        showConfiguration(QString());
        return false;
    }
    const ConnectionSettings settings = ConnectionSettings::fromIni(ini);
    mDatabaseName = settings.database;
    DatabaseConnector connector(AppPaths::folder(QStringLiteral("data")), schemaScripts());
    // The error text is kept in mLastError and handed to the configuration dialog.
    if (!connector.open(settings, QString(), &mLastError)) {
        showConfiguration(mLastError);
        return false;
    }
    if (main)
        main->setDatabaseName(mDatabaseName);
    return true;
}

void TF_DM::showConfiguration(const QString &reason)
{
    TConfigForm form(reason);
    Modal::exec(&form);
}

void TF_DM::SortByColumn(QTableView *grid, int column)
{
    DataSet *rows = grid ? DataSet::shownBy(grid->model()) : nullptr;
    if (!rows || !rows->isOpen() || column < 0 || column >= rows->columnCount())
        return;
    // Descending only when this column is already the ascending sort; any other state sorts
    // ascending.
    const bool ascendingNow = rows->sortColumn() == column && rows->sortOrder() == Qt::AscendingOrder;
    rows->sortBy(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}
