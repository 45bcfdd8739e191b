/*
 * Provides one shared notifier whose saved signal carries the id of a stored goods item.
 */
#include "refdata/core/goodschanges.h"

GoodsChanges &GoodsChanges::instance()
{
    static GoodsChanges changes;
    return changes;
}
