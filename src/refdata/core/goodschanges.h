#pragma once

#include <QObject>
#include <QtGlobal>

// Tells whoever shows goods that a goods item was saved, so the editor need not know the
// windows that list goods.
class GoodsChanges : public QObject
{
    Q_OBJECT
public:
    static GoodsChanges &instance();

Q_SIGNALS:
    void saved(qint64 goodsId);
};
