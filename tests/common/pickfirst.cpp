/*
 * Selects the first grid row of a Tfxd and presses its RzBitBtn1; other dialogs get Rejected.
 */
#include "pickfirst.h"

#include "app/xd.h"

#include <QTableView>

Modal::Hook pickFirstRow()
{
    return [](QDialog *d) {
        auto *xd = qobject_cast<Tfxd *>(d);
        if (!xd)
            return int(QDialog::Rejected);
        xd->grid()->setCurrentIndex(xd->grid()->model()->index(0, 0));
        xd->RzBitBtn1Click();
        return d->result();
    };
}
