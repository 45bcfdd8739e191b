#pragma once

#include <QDialog>
#include <QPointer>

namespace Ui {
class Tfmcc;
}

class QLineEdit;
class Tfmckbj;

// Storage locations (货位): the list, with add, change and delete through the edit panel
// Tfmckbj. At most one front location is the default one the counter sells from first.
// Opened modally: `Tfmcc w(parent); Modal::exec(&w);`
class Tfmcc : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmcc(QWidget *parent = nullptr);
    ~Tfmcc() override;

    // Fills the grid with every location, every value as text.
    void listShow();

    QString SelectedLocation; // name of the last selected row, or empty
    int SelectedRow = -1;     // that row of the grid
    QString EditKind;         // "0" entering a new location, "1" changing one

    // The edit panel while one is open (for the window's own buttons and for tests).
    Tfmckbj *editPanel() const;

private:
    void FormShow();
    void RzStringGrid1SelectCell(int row);
    void RzToolButton1Click(); // 新增
    void RzToolButton2Click(); // 修改
    void RzToolButton3Click(); // 删除
    void RzToolButton4Click(); // 保存
    void RzToolButton5Click(); // 放弃
    void setBrowsing(bool browsing);
    Tfmckbj *newPanel();
    void caretTo(QLineEdit *edit);

    Ui::Tfmcc *mUi;
    QPointer<Tfmckbj> mPanel;
};
