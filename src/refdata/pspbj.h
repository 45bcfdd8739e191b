#pragma once

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Ui {
class Tfmspbj;
}

class QComboBox;

// The texts of the goods row last clicked in the catalogue, which a new goods item starts
// with.
struct GoodsPrefillTexts {
    QString goodsname, goodstyle, goodsunit, goodsarea, produceowner, fileno, drugform, ccway;
};

// The goods editor "商品编辑" / "商品信息": one goods item of table goods, new or existing.
//
// Opening it (what the catalogue and the acceptance form do):
//   Tfmspbj::editGoods(goodsId, this);                 // an existing item
//   Tfmspbj::newGoods(subCategoryCode, prefill, this); // a new item (the catalogue only)
// Both return QDialog::Accepted after a save. A save refreshes the open catalogue (fmspxx) and
// moves its grid to the saved goods.
class Tfmspbj : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmspbj(QWidget *parent = nullptr);
    ~Tfmspbj() override;

    static int editGoods(const QString &goodsId, QWidget *parent = nullptr);
    static int newGoods(const QString &categoryCode, const GoodsPrefillTexts &prefill, QWidget *parent = nullptr);

    // "edit": the goods whose id the opener put into 编号 (RzEdit1) is changed; empty: a new
    // goods item under the code in the "当前类：" label.
    QString EditMode;

    // The opener's steps before prepare(): the goods id into the read-only 编号 edit, or the
    // sub-category code into "当前类：" and the pre-filled texts.
    void setGoodsId(const QString &goodsId);
    void setCurrentClass(const QString &code);
    void setPrefill(const GoodsPrefillTexts &prefill);
    // Fills the lists and the fields, as the form does when it shows.
    void prepare();

    // Id of the goods the last save wrote (0 before a save).
    qint64 savedGoodsId() const { return mSavedId; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void showDefaults();
    void loadGoods();
    void RzEdit2Exit(); // 名称: the short code
    void listBoxExit(QComboBox *box);
    bool numberKey(QObject *watched, QEvent *event);
    void RzBitBtn1Click(); // 确定
    bool save();

    Ui::Tfmspbj *mUi;
    GoodsPrefillTexts mPrefill;
    // The stored values of the edited goods, by column, as loaded: a save writes only the
    // columns whose value the user changed.
    QMap<QString, QVariant> mLoaded;
    QList<QComboBox *> mTypedBoxes; // lookup boxes whose text was typed since the last pick
    QHash<QComboBox *, QStringList> mRefused; // texts the user would not add to a box's list
    qint64 mSavedId = 0;
};

extern QPointer<Tfmspbj> fmspbj;
