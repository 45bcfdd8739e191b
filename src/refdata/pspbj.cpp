/*
 * A goods editor driven by kFields, which ties each widget to a column, a kind, a message label, a
 * fallback and a new-item default; loading, default filling and saving all walk that table. The
 * static openers build the dialog on the stack, point fmspbj at it, pass the id or the category
 * and prefill, and call prepare(). That fills the lookup lists, then either loads the row into the
 * widgets and mLoaded or shows the defaults. A save checks every value before writing, inserts
 * every column for a new item or updates only changed ones, and announces the saved id through
 * GoodsChanges.
 */
#include "refdata/pspbj.h"
#include "ui_pspbj.h"

#include "app/core/services.h"
#include "platform/enterfocus.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/goodschanges.h"
#include "platform/dbfailure.h"
#include "refdata/core/goodsstore.h"
#include "refdata/fieldexit.h"
#include "platform/core/money.h"
#include "platform/core/numbertext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

QPointer<Tfmspbj> fmspbj;

namespace {

// How a field shows and stores its column.
enum class Kind {
    Text,    // as typed and as stored
    Trimmed, // as typed; shown trimmed
    Number,  // a number column: the text is checked before anything is written
    Price,   // a price: a plain number of 0 or more, shown and stored at its nearest fen
    Check,   // 1 or 0
};

// fallback serves both a save of an empty field and a load of a NULL column, while newDefault is
// used only by showDefaults. For f_piceunitnum they differ: a new item shows "0", but an empty
// field saves as "1".
struct Field {
    const char *widget;
    const char *column;
    Kind kind;
    const char *label;       // for the message about a bad number
    const char *fallback;    // an empty field is saved as this; a NULL column shows it
    const char *newDefault;  // a new item starts with this
    int decimals = -1;       // rounding before the number is stored
};

// Every column the editor shows, in the order of its fields. Column names reach SQL only
// from this table.
const Field kFields[] = {
    {"RzComboBox1", "splx", Kind::Trimmed, "类别", "", ""},
    {"RzEdit2", "F_goodsname", Kind::Trimmed, "名称", "", ""},
    {"RzEdit3", "F_simplename", Kind::Trimmed, "简码", "", ""},
    {"RzEdit4", "f_goodstyle", Kind::Trimmed, "规格", "", ""},
    {"RzComboBox2", "F_goodsunit", Kind::Trimmed, "基本单位", "", ""},
    {"RzComboBox3", "F_goodsarea", Kind::Trimmed, "产地", "", ""},
    {"RzEdit5", "F_produceowner", Kind::Text, "生产企业", "", ""},
    {"RzEdit6", "f_trademark", Kind::Text, "商标", "", ""},
    {"RzEdit7", "f_supplyno", Kind::Text, "合格证", "", ""},
    {"RzComboBox4", "F_piceunit", Kind::Trimmed, "件单位", "", ""},
    {"RzEdit8", "f_piceunitnum", Kind::Text, "包装数", "1", "0"},
    {"RzEdit9", "f_stdname", Kind::Text, "通用名", "", ""},
    {"RzComboBox5", "F_drugform", Kind::Trimmed, "剂型", "", ""},
    {"RzEdit10", "f_fileno", Kind::Text, "批准文号", "", ""},
    {"RzEdit11", "f_registerno", Kind::Text, "注册证号", "", ""},
    {"RzEdit12", "f_ccway", Kind::Text, "储存条件", "", ""},
    {"RzCheckBox1", "f_storekeepflag", Kind::Check, "重点养护商品", "", ""},
    {"RzEdit13", "f_remark", Kind::Text, "备注", "", ""},
    {"RzEdit14", "f_dbsl", Kind::Number, "单笔限售", "0", "0"},
    {"RzCheckBox2", "f_dtc", Kind::Check, "处方药", "", ""},
    {"RzEdit15", "spbz", Kind::Trimmed, "促销标志", "", ""},
    {"RzEdit16", "f_wpack", Kind::Trimmed, "货架", "", ""},
    {"RzEdit17", "f_medgoodsno", Kind::Trimmed, "采购类型", "", ""},
    {"RzCheckBox3", "f_tgflag", Kind::Check, "停购", "", ""},
    {"RzCheckBox4", "f_tsflag", Kind::Check, "停售", "", ""},
    {"RzCheckBox5", "f_editflag", Kind::Check, "会员是否积分", "", "1"},
    {"RzEdit18", "f_discount", Kind::Number, "会员积分系数", "1", "1", 2},
    {"RzComboBox6", "F_goodscu", Kind::Trimmed, "功能主治", "", ""},
    {"RzEdit19", "f_buyprice", Kind::Price, "进货价", "0", "0"},
    {"RzEdit20", "F_hyj", Kind::Price, "会员价", "0", "0"},
    {"RzEdit21", "f_saleprice1", Kind::Price, "批发价", "0", "0"},
    {"RzEdit22", "f_saleprice2", Kind::Price, "零售价", "0", "0"},
    {"RzEdit23", "f_saleprice5", Kind::Price, "销售一价", "0", "0"},
    {"RzEdit24", "f_saleprice6", Kind::Price, "销售二价", "0", "0"},
    {"RzEdit25", "f_saleprice7", Kind::Price, "销售三价", "0", "0"},
    {"RzEdit26", "f_saleprice8", Kind::Price, "销售四价", "0", "0"},
    {"RzEdit27", "f_saleprice4", Kind::Price, "最低售价", "0", "0"},
    {"RzEdit28", "f_saleprice3", Kind::Price, "最高售价", "0", "0"},
    {"RzEdit29", "f_lowqty", Kind::Number, "最低限额", "0", "0"},
    {"RzEdit30", "f_highqty", Kind::Number, "最高限额", "0", "0"},
};

// The lookup lists that grow from the editor: box, table, column, question.
struct LookupList {
    const char *widget;
    GoodsStore::List list;
    const char *question;
};

// Only these four boxes can grow from typing. RzComboBox6 (功能主治) is filled from a list in
// fillLists but has no entry here, so typing in it never asks.
const LookupList kLookupLists[] = {
    {"RzComboBox2", GoodsStore::List::Units, "要追加此单位吗？"},
    {"RzComboBox3", GoodsStore::List::Areas, "要追加此产地吗？"},
    {"RzComboBox4", GoodsStore::List::PackUnits, "要追加此件单位吗？"},
    {"RzComboBox5", GoodsStore::List::Forms, "要追加此剂型吗？"},
};

QString numberText(double v)
{
    return NumberText::plain(v);
}

bool isPriceEdit(const QObject *widget)
{
    // Matched by object name against kFields, walking all 40 rows on each exit from a watched
    // widget.
    for (const Field &f : kFields)
        if (f.kind == Kind::Price && widget->objectName() == QLatin1String(f.widget))
            return true;
    return false;
}

// On leaving a price: a plain number of 0 or more shows at the fen it will be stored at. Any
// other text stays as typed for the save to refuse.
void showAtFen(QLineEdit *edit)
{
    double v = 0;
    if (NumberText::parse(edit->text(), &v, NumberText::Sign::NonNegative))
        edit->setText(Money::plainText(Money::toFen(v)));
}

// A number field's text, its fallback when empty.
QString numberFieldText(const Field &f, const QString &text)
{
    // Example: for f_dbsl, "  " becomes "0" and " 5 " becomes "5".
    return text.trimmed().isEmpty() ? QString::fromUtf8(f.fallback) : text.trimmed();
}

// The value a field stores, or an invalid variant when its text is no plain number (or a
// negative price). Figures are rounded in decimal, as they were typed: 28.745 is 28.75.
QVariant storedValue(const Field &f, const QString &text, bool checked)
{
    switch (f.kind) {
    case Kind::Check:
        // Stored as an int, which differs() compares with toInt().
        return checked ? 1 : 0;
    case Kind::Number: {
        double v = 0;
        if (!NumberText::parse(numberFieldText(f, text), &v))
            return QVariant();
        if (f.decimals >= 0)
            v = NumberText::formatted(v, QStringLiteral("0.") + QString(f.decimals, u'0')).toDouble();
        return v;
    }
    case Kind::Price: {
        double v = 0;
        // An empty price parses its fallback "0", so it is stored as zero rather than refused.
        if (!NumberText::parse(numberFieldText(f, text), &v, NumberText::Sign::NonNegative))
            return QVariant();
        return Money::atFen(v);
    }
    case Kind::Text:
    case Kind::Trimmed:
        // An empty text stores its fallback: an empty 包装数 (f_piceunitnum) stores "1", and the
        // other text columns store empty text rather than NULL.
        return text.isEmpty() ? QString::fromUtf8(f.fallback) : text;
    }
    return QVariant();
}

// Whether the value to store differs from the one loaded: numbers compared as their general
// number text, a NULL column as differing from anything but empty text.
bool differs(const Field &f, const QVariant &loaded, const QVariant &value)
{
    if (loaded.isNull())
        return !(f.kind != Kind::Number && f.kind != Kind::Check && value.toString().isEmpty());
    switch (f.kind) {
    case Kind::Check: return loaded.toInt() != value.toInt();
    // Both sides go through the same number text, so a stored 1 and a typed 1.0 do not differ.
    case Kind::Number: return numberText(loaded.toDouble()) != numberText(value.toDouble());
    // A price stored with more decimals shows, sells and is kept at its fen.
    case Kind::Price: return Money::toFen(loaded.toDouble()) != Money::toFen(value.toDouble());
    // Text compares exactly, spaces included. A Trimmed column shows trimmed, so a stored value
    // with padding counts as changed and is written back trimmed.
    default: return loaded.toString() != value.toString();
    }
}

} // namespace

Tfmspbj::Tfmspbj(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmspbj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmspbj"));
    setWindowFlag(Qt::Tool);
    // The two types RzComboBox1 offers; save() refuses an empty one.
    mUi->RzComboBox1->addItems({QStringLiteral("药品"), QStringLiteral("非药品")});
    EnterFocus::install(this);

    // Only RzEdit8 and RzEdit14 get the key filter; the other number edits, such as RzEdit18, take
    // any key and are checked only at save.
    mUi->RzEdit2->installEventFilter(this);
    mUi->RzEdit8->installEventFilter(this);
    mUi->RzEdit14->installEventFilter(this);
    for (const Field &f : kFields)
        if (f.kind == Kind::Price)
            findChild<QLineEdit *>(QString::fromLatin1(f.widget))->installEventFilter(this);
    for (const LookupList &l : kLookupLists) {
        auto *box = findChild<QComboBox *>(QString::fromLatin1(l.widget));
        // lineEdit() is used at once, so each listed box must be editable.
        box->installEventFilter(this);
        // Typed, not picked: the question follows typing only.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] {
            if (!mTypedBoxes.contains(box))
                mTypedBoxes.append(box);
        });
        // A pick from the list clears the mark, so choosing an existing entry never asks.
        connect(box, &QComboBox::activated, this, [this, box] { mTypedBoxes.removeAll(box); });
    }
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmspbj::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfmspbj::~Tfmspbj()
{
    delete mUi;
}

int Tfmspbj::editGoods(const QString &goodsId, QWidget *parent)
{
    Tfmspbj editor(parent);
    // Points at the stack object only while it lives; the QPointer turns null when the editor is
    // destroyed on return.
    fmspbj = &editor;
    editor.setWindowTitle(QStringLiteral("商品信息"));
    editor.EditMode = QStringLiteral("edit");
    editor.setGoodsId(goodsId);
    editor.prepare();
    return Modal::exec(&editor);
}

int Tfmspbj::newGoods(const QString &categoryCode, const GoodsPrefillTexts &prefill, QWidget *parent)
{
    Tfmspbj editor(parent);
    fmspbj = &editor;
    // Cleared so that prepare() takes the new-item branch.
    editor.EditMode.clear();
    editor.setCurrentClass(categoryCode);
    editor.setPrefill(prefill);
    editor.prepare();
    return Modal::exec(&editor);
}

void Tfmspbj::setGoodsId(const QString &goodsId)
{
    mUi->RzEdit1->setText(goodsId);
    mUi->RzEdit1->setReadOnly(true);
}

void Tfmspbj::setCurrentClass(const QString &code)
{
    mUi->RzLabel2->setText(code);
}

void Tfmspbj::setPrefill(const GoodsPrefillTexts &prefill)
{
    mPrefill = prefill;
}

void Tfmspbj::prepare()
{
    // fillLists ends with clearEditText on each box, so it must run before the fields are filled.
    fillLists();
    // The per-opening state is reset, so nothing carries over if prepare() runs again on the same
    // dialog.
    mTypedBoxes.clear();
    mRefused.clear();
    mLoaded.clear();
    if (EditMode == u"edit")
        loadGoods();
    else
        showDefaults();
    mUi->RzPageControl1->setCurrentIndex(0);
    mUi->RzComboBox1->setFocus();
}

void Tfmspbj::fillLists()
{
    const struct {
        QComboBox *box;
        GoodsStore::List list;
    } lists[] = {
        {mUi->RzComboBox2, GoodsStore::List::Units},
        {mUi->RzComboBox3, GoodsStore::List::Areas},
        {mUi->RzComboBox4, GoodsStore::List::PackUnits},
        {mUi->RzComboBox6, GoodsStore::List::Diseases},
        {mUi->RzComboBox5, GoodsStore::List::Forms},
    };
    const GoodsStore store;
    for (const auto &l : lists) {
        l.box->clear();
        l.box->addItems(store.list(l.list));
        // Index -1 followed by clearEditText leaves the box blank instead of showing the first
        // entry.
        l.box->setCurrentIndex(-1);
        l.box->clearEditText();
    }
}

void Tfmspbj::showDefaults()
{
    // A new item has no id yet; save() takes it from the insert.
    mUi->RzEdit1->setReadOnly(true);
    for (const Field &f : kFields) {
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(f.widget));
        if (auto *check = qobject_cast<QCheckBox *>(w))
            check->setChecked(QByteArray(f.newDefault) == "1");
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(QString::fromUtf8(f.newDefault));
        else if (auto *box = qobject_cast<QComboBox *>(w))
            box->setEditText(QString::fromUtf8(f.newDefault));
    }
    // Set after the loop, so these texts replace the table defaults.
    mUi->RzEdit2->setText(mPrefill.goodsname);
    mUi->RzEdit4->setText(mPrefill.goodstyle);
    mUi->RzComboBox2->setEditText(mPrefill.goodsunit);
    mUi->RzComboBox3->setEditText(mPrefill.goodsarea);
    mUi->RzEdit5->setText(mPrefill.produceowner);
    mUi->RzEdit10->setText(mPrefill.fileno);
    mUi->RzComboBox5->setEditText(mPrefill.drugform);
    mUi->RzEdit12->setText(mPrefill.ccway);
}

void Tfmspbj::loadGoods()
{
    QStringList columns;
    for (const Field &f : kFields)
        columns << QString::fromLatin1(f.column);
    QVariantMap stored;
    DbResult read;
    // A non-numeric id text becomes 0 through toLongLong.
    const bool found = GoodsStore().read(mUi->RzEdit1->text().trimmed().toLongLong(), columns, &stored, &read);
    // On a failed read or a missing row mLoaded stays empty, so a later save compares every column
    // with an invalid, null variant.
    if (!reportIfFailed(read, QStringLiteral("读取商品信息失败"), this) || !found)
        return;
    for (const Field &f : kFields) {
        const QVariant v = stored.value(QString::fromLatin1(f.column));
        // Kept as loaded, NULL included, for differs() at save.
        mLoaded.insert(QString::fromLatin1(f.column), v);
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(f.widget));
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            // A NULL flag shows unticked, and so does any stored value other than 1.
            check->setChecked(!v.isNull() && v.toInt() == 1);
            continue;
        }
        QString text;
        if (v.isNull())
            text = QString::fromUtf8(f.fallback);
        else if (f.kind == Kind::Number)
            text = numberText(v.toDouble());
        else if (f.kind == Kind::Price)
            text = Money::plainText(Money::toFen(v.toDouble()));
        else if (f.kind == Kind::Trimmed)
            text = v.toString().trimmed();
        else
            text = v.toString();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(text);
        else if (auto *box = qobject_cast<QComboBox *>(w))
            box->setEditText(text);
    }
}

bool Tfmspbj::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in these two number edits go through numberKey; returning true drops the
    // key.
    if ((watched == mUi->RzEdit8 || watched == mUi->RzEdit14) && event->type() == QEvent::KeyPress)
        return numberKey(watched, event);
    // leavesField decides what counts as leaving; each branch acts, and the event still goes on to
    // the base filter.
    if (leavesField(event)) {
        if (watched == mUi->RzEdit2)
            RzEdit2Exit();
        else if (isPriceEdit(watched))
            showAtFen(static_cast<QLineEdit *>(watched));
        else if (auto *box = qobject_cast<QComboBox *>(watched))
            listBoxExit(box);
    }
    return QDialog::eventFilter(watched, event);
}

bool Tfmspbj::numberKey(QObject *watched, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Keys without a character (arrows, Delete, Tab) and Backspace and Enter pass.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return
        || key->key() == Qt::Key_Enter || !text.at(0).isPrint())
        return false;
    // A single digit passes; a key text of more than one character is refused even when it is all
    // digits.
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9')
        return false;
    // A dot is refused only when the text already holds one: "12" accepts ".", "12.5" does not. A
    // minus sign and any other printable character are refused.
    if (text == u".")
        return static_cast<QLineEdit *>(watched)->text().contains(u'.');
    return true;
}

void Tfmspbj::RzEdit2Exit()
{
    // A short code once there is kept, also when the name changes later.
    if (mUi->RzEdit3->text().isEmpty())
        mUi->RzEdit3->setText(PinyinInitials(mUi->RzEdit2->text()));
}

void Tfmspbj::listBoxExit(QComboBox *box)
{
    if (!mTypedBoxes.contains(box))
        return;
    // The mark is dropped first, so leaving the box again without typing does not ask a second
    // time.
    mTypedBoxes.removeAll(box);
    const QString text = box->currentText();
    // A value answered 否 once is not offered again while the editor is open.
    if (text.isEmpty() || mRefused.value(box).contains(text))
        return;
    for (const LookupList &l : kLookupLists) {
        if (box->objectName() != QLatin1String(l.widget))
            continue;
        // Refused texts are kept per box exactly as typed, so the same text with other spaces asks
        // again.
        if (!Prompt::ask(QString::fromUtf8(l.question), QStringLiteral("提示信息"), PromptService::Icon::Question, this)) {
            mRefused[box].append(text);
            return;
        }
        // The box shows the trimmed text while the store gets the text as typed. The entry stays
        // in the box even when the store call reports a failure.
        box->addItem(text.trimmed());
        reportIfFailed(GoodsStore().addToList(l.list, text), QStringLiteral("追加失败"), this);
        return;
    }
}

void Tfmspbj::RzBitBtn1Click()
{
    // Disabled during the save, so a second click cannot start a second write while a message box
    // is open.
    mUi->RzBitBtn1->setEnabled(false);
    const bool saved = save();
    mUi->RzBitBtn1->setEnabled(true);
    if (!saved)
        return;
    accept();
    EditMode.clear();
    Prompt::info(QStringLiteral("数据更新成功"), QStringLiteral("提示"), parentWidget());
    // Emitted last, with the id that save() recorded for the row just written.
    Q_EMIT GoodsChanges::instance().saved(mSavedId);
}

bool Tfmspbj::save()
{
    // Both required fields are tested on their text as it stands, so a name of spaces only passes.
    if (mUi->RzComboBox1->currentText().isEmpty()) {
        Prompt::info(QStringLiteral("请输入商品类型"), QStringLiteral("提示"), this);
        return false;
    }
    if (mUi->RzEdit2->text().isEmpty()) {
        Prompt::info(QStringLiteral("请输入商品名称"), QStringLiteral("提示"), this);
        return false;
    }

    // Every value is checked before anything is written: a number column must not get text.
    QStringList columns;
    QVariantList values;
    const bool isNew = EditMode != u"edit";
    for (const Field &f : kFields) {
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(f.widget));
        QString text;
        bool checked = false;
        if (auto *check = qobject_cast<QCheckBox *>(w))
            checked = check->isChecked();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->text();
        else if (auto *box = qobject_cast<QComboBox *>(w))
            text = box->currentText();
        const QVariant value = storedValue(f, text, checked);
        if (!value.isValid()) {
            double typed = 0;
            // Tells a negative price from text that is no number: "-3" gets the cannot-be-negative
            // message and "abc" the not-a-valid-number one.
            const bool negative = f.kind == Kind::Price && NumberText::parse(text, &typed) && typed < 0;
            Prompt::warning(negative ? QString::fromUtf8(f.label) + QStringLiteral("不能为负数，请重新输入")
                                     : QString::fromUtf8(f.label) + QStringLiteral("的值“") + text.trimmed()
                                           + QStringLiteral("”不是有效的数字，请重新输入"),
                            QStringLiteral("提示"), this);
            // The field's parent is taken as the page to show, so each field must sit directly on
            // its tab page.
            mUi->RzPageControl1->setCurrentWidget(w->parentWidget());
            w->setFocus();
            return false;
        }
        const QString column = QString::fromLatin1(f.column);
        // An edit writes only what the user changed, so a price or flag that another window
        // or workstation set meanwhile stays.
        if (!isNew && !differs(f, mLoaded.value(column), value))
            continue;
        columns << column;
        values << value;
    }

    GoodsStore store;
    if (isNew) {
        // A new row writes every column, plus bz = 3 and the sub-category code from RzLabel2 as
        // F_goodsno.
        columns << QStringLiteral("bz") << QStringLiteral("F_goodsno");
        values << 3 << mUi->RzLabel2->text();
        if (!reportIfFailed(store.insert(columns, values, &mSavedId), QStringLiteral("保存商品信息失败"), this))
            return false;
    } else {
        // bz = 3 goes with every edit, even when no field changed, so the update always has at
        // least one column.
        columns << QStringLiteral("bz");
        values << 3;
        const qint64 id = mUi->RzEdit1->text().trimmed().toLongLong();
        bool gone = false;
        const DbResult updated = store.update(id, columns, values, &gone);
        // gone is tested before the result, so a row deleted since loading gets its own message
        // instead of the general save failure.
        if (gone) {
            Prompt::error(QStringLiteral("没有找到此商品（可能已被删除），数据没有保存"), QStringLiteral("错误"), this);
            return false;
        }
        if (!reportIfFailed(updated, QStringLiteral("保存商品信息失败"), this))
            return false;
        mSavedId = id;
    }
    // What is stored now is what a second save compares with.
    for (qsizetype i = 0; i < columns.size(); ++i)
        mLoaded.insert(columns.at(i), values.at(i));
    return true;
}
