#pragma once

#include <QDialog>

namespace Ui {
class Tfmckbj;
}

class QCheckBox;
class QComboBox;
class QLineEdit;

// The edit panel of the location window: the location's fields, without buttons of its own (the
// location window saves or drops what it holds). Shown without blocking.
class Tfmckbj : public QDialog
{
    Q_OBJECT
public:
    // editKind: "0" for a new location (caption "仓库增加", all fields empty and editable),
    // "1" for a change of the location the opener puts into it.
    explicit Tfmckbj(const QString &editKind, QWidget *parent = nullptr);
    ~Tfmckbj() override;

    QLineEdit *nameEdit() const;      // RzEdit1, 仓库名称
    QLineEdit *shortNameEdit() const; // RzEdit2, 仓库简称
    QComboBox *typeBox() const;       // RzComboBox1, 库区类别
    QCheckBox *defaultBox() const;    // RzCheckBox1, 默认零售货位

    // Fills the panel with a listed location; its name and short name cannot be changed.
    void showLocation(const QString &name, const QString &shortName, const QString &type, bool isDefault);

private:
    Ui::Tfmckbj *mUi;
};
