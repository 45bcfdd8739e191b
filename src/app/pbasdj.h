#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace Ui {
class Tfmbasdj;
}

// The document viewer "单据查询": an empty head and line grid that a report window fills with
// one document and shows modally (Modal::exec), then frees. The caller sets every caption,
// column title, width and cell; RzStringGrid1 follows the string-grid rows of
// app/stringgrid.h (titles in the header, described row r >= 1 is table row r - 1).
class Tfmbasdj : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmbasdj(QWidget *parent = nullptr);
    ~Tfmbasdj() override;

    QLabel *RzLabel1() const;      // title
    QLabel *RzStatusPane1() const; // "日期："
    QLabel *RzLabel4() const;      // the number after "NO:"
    QLabel *RzLabel5() const;      // caption of the second head pane
    QLabel *RzStatusPane2() const;
    QLabel *RzStatusPane3() const; // "制单："
    QLabel *RzStatusPane4() const; // "业务："
    QLabel *RzStatusPane5() const; // "备注："
    QLabel *RzStatusPane6() const; // "金额合计："
    QTableWidget *RzStringGrid1() const;

private:
    Ui::Tfmbasdj *mUi;
};
