/*
 * Ties each menu item or toolbar button, found by its objectName, to a Windows strategy that opens
 * its window. Windows that stay open pass the global pointer that tracks them, such as fmlskp for
 * mnuA01. Query and setup dialogs go through modal. Document sheets go through modalForm, with or
 * without a global. Each objectName appears exactly once, and nothing else happens here.
 */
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
#include "reports/pcxsp.h"
#include "reports/pkcyeb.h"
#include "reports/plsdcx.h"
#include "reports/psky.h"
#include "reports/psp.h"
#include "reports/pspflb.h"
#include "reports/psplx.h"
#include "reports/pxsy.h"
#include "retail/plskp.h"
#include "reports/pclyp.h"
#include "reports/pspyh.h"
#include "reports/pxqyb.h"
#include "retail/plsyd.h"
#include "retail/pyddcx.h"
#include "stock/pcgjh.h"
#include "stock/jsdcx.h"
#include "stock/pdb.h"
#include "stock/pdjdcx.h"
#include "stock/pjhcx.h"
#include "stock/pthdcx.h"
#include "stock/pysdcx.h"
#include "stock/pspcl.h"
#include "stock/ppdd.h"
#include "stock/pkcjycx.h"
#include "stock/pkcxe.h"
#include "stock/psptj.h"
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
    // mnuA01 is the retail sale window, kept in fmlskp.
    wire(QStringLiteral("mnuA01"), single<Tfmlskp>(fmlskp));
    wire(QStringLiteral("mnuA02"), modal<Tfmlsdcx>());
    wire(QStringLiteral("mnuB01"), single<Tfmcgjh>(fmcgjh));
    wire(QStringLiteral("mnuA03"), modal<Tfmsp>());
    wire(QStringLiteral("mnuA04"), modal<Tfmxsy>());
    wire(QStringLiteral("mnuA05"), modal<Tfmsky>());
    wire(QStringLiteral("mnuA06"), modal<Tfmcxsp>());
    // The pack split Tfmspcl is a plain QDialog, so it goes through modal. The price adjustment
    // Tfmsptj is a DocSheetForm, so it goes through modalForm.
    wire(QStringLiteral("mnuC02"), modal<Tfmspcl>());
    wire(QStringLiteral("mnuC03"), modalForm<Tfmdb>());
    wire(QStringLiteral("mnuC04"), single<Tfmpdd>(fmpdd));
    // mnuC07 is listed before mnuC06; only the objectName links a line to its item, so the order
    // of lines does not matter for that link.
    wire(QStringLiteral("mnuC07"), modalForm<Tfmsptj>());
    wire(QStringLiteral("mnuC06"), modal<Tfmxe>());
    wire(QStringLiteral("mnuAAA"), modal<Tfmkcjycx>());
    // These three pass their global to modalForm, unlike mnuC03 and mnuC07, which pass none.
    wire(QStringLiteral("mnuD01"), modalForm<Tfmxqyb>(fmxqyb));
    wire(QStringLiteral("mnuD02"), modalForm<Tfmspyh>(fmspyh));
    wire(QStringLiteral("mnuClyp"), modalForm<Tfmclyp>(fmclyp));
    // tbA07 is the only toolbar button wired here.
    wire(QStringLiteral("tbA07"), single<Tfmlsyd>(fmlsyd));
    wire(QStringLiteral("mnuA08"), modal<TFMYDDCX>());
    wire(QStringLiteral("mnuB02"), single<Tfmjhysd>(fmjhysd));
    wire(QStringLiteral("mnuB04"), modalForm<Tfmjhthd>(fmjhthd));
    wire(QStringLiteral("mnuB05"), modalForm<Tfmjhbj>(fmjhbj));
    wire(QStringLiteral("mnuC01"), modal<Tfmrksh>());
    wire(QStringLiteral("mnuB06"), modal<Tfmjhcx>());
    // mnuB07 and mnuB09 open the acceptance and return queries. Both are configurations of
    // PurchaseQueryWindow.
    wire(QStringLiteral("mnuB07"), modal<Tfmysdcx>());
    wire(QStringLiteral("mnuB08"), modal<Tjsdcxfm>());
    wire(QStringLiteral("mnuB09"), modal<Tfmthdcx>());
    wire(QStringLiteral("mnuB0a"), modal<Tdjdcxfm>());
    wire(QStringLiteral("mnuE01"), single<Tfmspxx>(fmspxx));
    wire(QStringLiteral("mnuE02"), single<Tfmks>(fmks));
    wire(QStringLiteral("mnuE03"), modal<Tfmzy>());
    wire(QStringLiteral("mnuE04"), modal<Tfmcc>());
    wire(QStringLiteral("mnuE05"), modal<Tfmhygl>());
    wire(QStringLiteral("mnuD07"), modal<Tfmgys>());
    wire(QStringLiteral("mnuF01"), modal<Tfmyhgl>());
    wire(QStringLiteral("mnuF02"), modal<Tfmqx>());
    wire(QStringLiteral("mnuG06"), single<Tfmwncx>(fmwncx));
    wire(QStringLiteral("mnuG01"), modal<Tfmsplx>());
    wire(QStringLiteral("mnuG02"), modal<Tfmkcyeb>());
    wire(QStringLiteral("mnuG05"), modal<Tfmspflb>());
    wire(QStringLiteral("mnuChgPwd"), modal<TFMChgPwd>());
    wire(QStringLiteral("mnuGsxx"), modal<Tfmgsxx>());
    wire(QStringLiteral("mnuJfsz"), modal<Tfmjfsz>());
    // mnuCfdf is the only item opened by form name, and it passes "fmcfdf".
    wire(QStringLiteral("mnuCfdf"), byName<Tfmcfdf>(QStringLiteral("fmcfdf")));
}
