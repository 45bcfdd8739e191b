#include "wiring/menuwiring.h"

#include "app/pgsxx.h"
#include "app/pqx.h"
#include "app/pwncx.h"
#include "app/pyhgl.h"
#include "app/unchgpwd.h"
#include "app/windows.h"
#include "refdata/pcc.h"
#include "refdata/pcfdf.h"
#include "refdata/pgys.h"
#include "refdata/phygl.h"
#include "refdata/pks.h"
#include "refdata/pjfsz.h"
#include "refdata/pspxx.h"
#include "refdata/pzy.h"
#include "retail/plskp.h"
#include "stock/pcgjh.h"
#include "stock/pjhbj.h"
#include "stock/pjhthd.h"
#include "stock/pjhysd.h"
#include "stock/prksh.h"

using namespace Windows;

// One line per item: the objectName of the menu item (or of a toolbar button without one)
// and how its window opens: single<T>(globalInstance), modal<T>() or byName<T>("formName").
// Items not listed here stay in the menu, follow the rights test and open nothing.
void wireMenus()
{
    wire(QStringLiteral("mnuA01"), single<Tfmlskp>(fmlskp));
    wire(QStringLiteral("mnuB01"), single<Tfmcgjh>(fmcgjh));
    wire(QStringLiteral("mnuB02"), single<Tfmjhysd>(fmjhysd));
    wire(QStringLiteral("mnuB04"), modalForm<Tfmjhthd>(fmjhthd));
    wire(QStringLiteral("mnuB05"), modalForm<Tfmjhbj>(fmjhbj));
    wire(QStringLiteral("mnuC01"), modal<Tfmrksh>());
    wire(QStringLiteral("mnuE01"), single<Tfmspxx>(fmspxx));
    wire(QStringLiteral("mnuE02"), single<Tfmks>(fmks));
    wire(QStringLiteral("mnuE03"), modal<Tfmzy>());
    wire(QStringLiteral("mnuE04"), modal<Tfmcc>());
    wire(QStringLiteral("mnuE05"), modal<Tfmhygl>());
    wire(QStringLiteral("mnuD07"), modal<Tfmgys>());
    wire(QStringLiteral("mnuF01"), modal<Tfmyhgl>());
    wire(QStringLiteral("mnuF02"), modal<Tfmqx>());
    wire(QStringLiteral("mnuG06"), single<Tfmwncx>(fmwncx));
    wire(QStringLiteral("mnuChgPwd"), modal<TFMChgPwd>());
    wire(QStringLiteral("mnuGsxx"), modal<Tfmgsxx>());
    wire(QStringLiteral("mnuJfsz"), modal<Tfmjfsz>());
    wire(QStringLiteral("mnuCfdf"), byName<Tfmcfdf>(QStringLiteral("fmcfdf")));
}
