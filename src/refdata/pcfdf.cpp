/*
 * Builds the in-house doctor table on Tfmbase_edit. A DoctorTable model is the data set, its id
 * column is hidden, and two panel fields are bound to the columns ys and zf. appendRecord and
 * editRecord only add moving the caret to the name field once the base form has entered editing.
 */
#include "refdata/pcfdf.h"

#include "refdata/core/doctortable.h"

#include <QLineEdit>
#include <QTableView>

Tfmcfdf::Tfmcfdf(QWidget *parent)
    : Tfmbase_edit(parent), ADOTable1(new DoctorTable(this)), RzDBEdit1(new QLineEdit), RzDBEdit2(new QLineEdit)
{
    setObjectName(QStringLiteral("fmcfdf"));
    setWindowTitle(QStringLiteral("内部大夫设置"));
    RzDBEdit1->setObjectName(QStringLiteral("RzDBEdit1"));
    RzDBEdit2->setObjectName(QStringLiteral("RzDBEdit2"));
    // The name is a text of 10 characters: longer input is cut to 10.
    RzDBEdit1->setMaxLength(10);

    setDataSet(ADOTable1);
    // The id column stays in the model but is not shown in the grid.
    QLDBGrid1()->setColumnHidden(ADOTable1->fieldIndex(QStringLiteral("id")), true);
    addPanelField(QStringLiteral("名称："), RzDBEdit1, QStringLiteral("ys"));
    // The fee goes through the numeric field helper, while the name uses the plain one.
    addPanelNumber(QStringLiteral("诊费："), RzDBEdit2, QStringLiteral("zf"));
}

Tfmcfdf::~Tfmcfdf() = default;

void Tfmcfdf::appendRecord()
{
    Tfmbase_edit::appendRecord();
    // When the base form did not start editing, the focus is left where it was.
    if (isEditing())
        RzDBEdit1->setFocus();
}

void Tfmcfdf::editRecord()
{
    Tfmbase_edit::editRecord();
    if (isEditing())
        RzDBEdit1->setFocus();
}
