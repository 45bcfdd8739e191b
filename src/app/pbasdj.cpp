/*
 * Builds the document viewer dialog from its designer form and exposes the form's labels and grid
 * through accessors so a caller can fill them; the dialog adds no behaviour of its own.
 */
#include "app/pbasdj.h"
#include "ui_pbasdj.h"

Tfmbasdj::Tfmbasdj(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmbasdj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmbasdj"));
}

Tfmbasdj::~Tfmbasdj()
{
    // Only the form object is freed here; its widgets belong to the dialog.
    delete mUi;
}

QLabel *Tfmbasdj::RzLabel1() const { return mUi->RzLabel1; }
QLabel *Tfmbasdj::RzStatusPane1() const { return mUi->RzStatusPane1; }
QLabel *Tfmbasdj::RzLabel4() const { return mUi->RzLabel4; }
QLabel *Tfmbasdj::RzLabel5() const { return mUi->RzLabel5; }
QLabel *Tfmbasdj::RzStatusPane2() const { return mUi->RzStatusPane2; }
QLabel *Tfmbasdj::RzStatusPane3() const { return mUi->RzStatusPane3; }
QLabel *Tfmbasdj::RzStatusPane4() const { return mUi->RzStatusPane4; }
QLabel *Tfmbasdj::RzStatusPane5() const { return mUi->RzStatusPane5; }
QLabel *Tfmbasdj::RzStatusPane6() const { return mUi->RzStatusPane6; }
QTableWidget *Tfmbasdj::RzStringGrid1() const { return mUi->RzStringGrid1; }
