#include "app/pdm.h"

#include "app/conf.h"
#include "app/pmain.h"
#include "app/resultmodel.h"
#include "platform/core/apppaths.h"
#include "platform/core/connection.h"
#include "platform/modal.h"

#include <QFileInfo>
#include <QSortFilterProxyModel>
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
    auto *proxy = grid ? qobject_cast<QSortFilterProxyModel *>(grid->model()) : nullptr;
    if (!proxy || column < 0 || column >= proxy->columnCount())
        return;
    auto *source = qobject_cast<ResultModel *>(proxy->sourceModel());
    if (!source || source->columnCount() == 0)
        return;
    const bool ascendingNow = proxy->sortColumn() == column && proxy->sortOrder() == Qt::AscendingOrder;
    proxy->sort(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}
