#pragma once

#include "app/pbas_edit.h"

class QLineEdit;
class QSqlTableModel;

// In-house doctors (内部大夫设置): the rows of table ys with their consultation fee, edited
// through the code-table base form. A child window of the main window, opened by its form name
// "fmcfdf" (an open one is shown again).
class Tfmcfdf : public Tfmbase_edit
{
    Q_OBJECT
public:
    explicit Tfmcfdf(QWidget *parent = nullptr);
    ~Tfmcfdf() override;

protected:
    void appendRecord() override;
    void editRecord() override;

private:
    QSqlTableModel *ADOTable1;
    QLineEdit *RzDBEdit1; // 名称
    QLineEdit *RzDBEdit2; // 诊费
};
