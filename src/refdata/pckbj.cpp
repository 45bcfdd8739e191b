/*
 * Wraps the generated panel form and hands its four inputs to the location window, which reads,
 * checks and saves them itself. The caption is set only for a new location; a change keeps the
 * caption from the form file.
 */
#include "refdata/pckbj.h"
#include "ui_pckbj.h"

#include "platform/enterfocus.h"

Tfmckbj::Tfmckbj(const QString &editKind, QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmckbj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmckbj"));
    EnterFocus::install(this);
    if (editKind == u"0")
        setWindowTitle(QStringLiteral("仓库增加"));
    // Preselects the type for a new location. For a change, showLocation later puts in the listed
    // type.
    mUi->RzComboBox1->setCurrentText(QStringLiteral("合格品库"));
}

Tfmckbj::~Tfmckbj()
{
    delete mUi;
}

QLineEdit *Tfmckbj::nameEdit() const
{
    return mUi->RzEdit1;
}

QLineEdit *Tfmckbj::shortNameEdit() const
{
    return mUi->RzEdit2;
}

QComboBox *Tfmckbj::typeBox() const
{
    return mUi->RzComboBox1;
}

QCheckBox *Tfmckbj::defaultBox() const
{
    return mUi->RzCheckBox1;
}

void Tfmckbj::showLocation(const QString &name, const QString &shortName, const QString &type, bool isDefault)
{
    mUi->RzEdit1->setText(name);
    mUi->RzEdit2->setText(shortName);
    mUi->RzComboBox1->setCurrentText(type);
    mUi->RzCheckBox1->setChecked(isDefault);
    // Locking these keeps the saved name and short name the same as the listed location's. Only
    // the type and the default flag can change.
    mUi->RzEdit1->setEnabled(false);
    mUi->RzEdit2->setEnabled(false);
}
