#pragma once

#include <QDialog>

namespace Ui {
class Tfmzybj;
}

// The staff editor: a new person under a department, or the fields of an existing person.
class Tfmzybj : public QDialog
{
    Q_OBJECT
public:
    // editMode "Edit": change the person whose full number is `number` (shown read-only);
    // empty: a new person under the department whose node caption ("[01]药房") is `category`,
    // the person's own number typed into 编号.
    Tfmzybj(const QString &editMode, const QString &category, const QString &number = QString(),
            QWidget *parent = nullptr);
    ~Tfmzybj() override;

    QString EditMode;

private:
    void FormShow();
    void RzBitBtn1Click();

    Ui::Tfmzybj *mUi;
};
