/*
 * Runs the condition dialog. The field list is filled from Settings, and choosing a field refills
 * the comparisons and shows one of three value editors: the text edit, the date picker or the
 * two-value box. Each add hands the entered values, both check boxes and the connector to
 * QueryConditions, which keeps the growing list of conditions or returns a refusal text. Execute
 * builds the result from those conditions and the optional date range, then accepts; Close empties
 * the result and rejects. F2, F8, Escape and Delete are caught by an event filter, so they act
 * whichever control has focus.
 */
#include "app/rqnqdlg.h"
#include "ui_rqnqdlg.h"

#include "platform/enterfocus.h"
#include "platform/prompt.h"

#include <QKeyEvent>

namespace {
const QString kCaption = QStringLiteral("查询提示");
}

TRQNQDlgFrm::TRQNQDlgFrm(const Settings &settings, QWidget *parent)
    : QDialog(parent), mUi(new Ui::TRQNQDlgFrm), mSettings(settings)
{
    mUi->setupUi(this);
    mConditions.dateSeparator = settings.dateSeparator;
    mConditions.whereWord = settings.whereWord;
    mUi->CmbLogic1->addItems(QueryConditions::connectorEntries());
    connect(mUi->LbfilterFrm1, &QListWidget::currentRowChanged, this, &TRQNQDlgFrm::LbfilterFrm1Click);
    // Checking CheckBox1 also checks CheckBox2, but unchecking it leaves CheckBox2 as it is.
    connect(mUi->CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            mUi->CheckBox2->setChecked(true);
    });
    connect(mUi->BtnAdd, &QPushButton::clicked, this, &TRQNQDlgFrm::AddClick);
    connect(mUi->BtnExec, &QPushButton::clicked, this, &TRQNQDlgFrm::ExecClick);
    connect(mUi->BtnClear, &QPushButton::clicked, this, &TRQNQDlgFrm::ClearClick);
    connect(mUi->BtnClose, &QPushButton::clicked, this, &TRQNQDlgFrm::CloseClick);
    EnterFocus::install(this);
    // The value edit, the date picker and the yes/no box share one place: whichever shows, the
    // controls around them stay where they are.
    for (QWidget *w : {static_cast<QWidget *>(mUi->EdtfilterFrm), static_cast<QWidget *>(mUi->dxDE01),
                       static_cast<QWidget *>(mUi->dxPE01)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    // The keys act anywhere in the dialog, as the captions promise.
    installEventFilter(this);
    // Only the children that exist at this point get the filter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // This call comes after the connections, so the setCurrentRow(0) inside FormShow fires
    // currentRowChanged and LbfilterFrm1Click fills the comparisons and editor for the first
    // field.
    FormShow();
}

TRQNQDlgFrm::~TRQNQDlgFrm()
{
    delete mUi;
}

void TRQNQDlgFrm::FormShow()
{
    // Example: "Day?t.day" labels the range "Day:" and sets the column "t.day". Without a '?', at
    // is -1, so the label is just ":" and the whole text becomes the column. TRQNQuery::Execute
    // refuses an empty value before the dialog opens.
    if (!mSettings.dateBetween) {
        mUi->PnlDate->hide();
        resize(width(), height() - 50);
    } else if (!mSettings.dateFieldValue.trimmed().isEmpty()) {
        const QString v = mSettings.dateFieldValue.trimmed();
        const qsizetype at = v.indexOf(u'?');
        mUi->LbDate->setText((at < 0 ? QString() : v.left(at)) + u':');
        mDateColumn = v.mid(at + 1).trimmed();
    }
    mUi->dxDE02->setDate(mSettings.dateStart.date());
    mUi->dxDE03->setDate(mSettings.dateEnd.date());
    // The tab chain runs through all three editors; Qt skips the hidden ones.
    setTabOrder(mUi->CheckBox1, mUi->LbfilterFrm1);
    setTabOrder(mUi->LbfilterFrm1, mUi->CmbCompare1);
    setTabOrder(mUi->CmbCompare1, mUi->EdtfilterFrm);
    setTabOrder(mUi->EdtfilterFrm, mUi->dxDE01);
    setTabOrder(mUi->dxDE01, mUi->dxPE01);
    setTabOrder(mUi->dxPE01, mUi->CmbLogic1);
    setTabOrder(mUi->CmbLogic1, mUi->CheckBox2);
    mUi->dxDE01->hide();
    mUi->dxDE01->setDate(QDate::currentDate());
    mUi->dxPE01->hide();
    mUi->CmbLogic1->setCurrentIndex(0);
    for (const QueryField &f : std::as_const(mSettings.fields))
        mUi->LbfilterFrm1->addItem(f.caption);
    // With no fields the current row stays -1, no editor is chosen, and AddClick refuses.
    if (!mSettings.fields.isEmpty())
        mUi->LbfilterFrm1->setCurrentRow(0);
    mUi->LbfilterFrm1->setFocus();
}

QueryField TRQNQDlgFrm::currentField() const
{
    // QList::value gives a default QueryField for row -1.
    return mSettings.fields.value(mUi->LbfilterFrm1->currentRow());
}

void TRQNQDlgFrm::LbfilterFrm1Click()
{
    mUi->dxDE01->setDate(QDate::currentDate());
    mUi->EdtfilterFrm->clear();
    const QueryField f = currentField();
    mUi->dxPE01->clear();
    mUi->CmbCompare1->clear();
    // Starts from an empty combo so index 0 is the field's first comparison; with none it stays -1
    // and AddClick refuses.
    mUi->CmbCompare1->addItems(f.comparisons());
    const bool twoValued = f.kind == QueryField::Kind::TwoValued;
    const bool date = f.kind == QueryField::Kind::Date;
    if (twoValued)
        mUi->dxPE01->addItems(f.twoValues());
    // For a field that is not two-valued the box is empty, so its index stays -1.
    mUi->dxPE01->setCurrentIndex(0);
    mUi->dxPE01->setVisible(twoValued);
    mUi->dxDE01->setVisible(date);
    mUi->EdtfilterFrm->setVisible(!twoValued && !date);
    mUi->CmbCompare1->setCurrentIndex(0);
}

void TRQNQDlgFrm::AddClick()
{
    if (mUi->LbfilterFrm1->currentRow() < 0) {
        Prompt::info(QStringLiteral("请选择字段!"), kCaption, this);
        mUi->LbfilterFrm1->setFocus();
        return;
    }
    if (mUi->CmbCompare1->currentIndex() < 0) {
        Prompt::info(QStringLiteral("请输入比较符!"), kCaption, this);
        mUi->CmbCompare1->setFocus();
        return;
    }
    // All three editors' values are passed whatever the field's kind; the hidden editors hold the
    // values LbfilterFrm1Click reset them to.
    QueryConditions::Input input;
    input.text = mUi->EdtfilterFrm->text();
    input.date = mUi->dxDE01->date();
    input.twoValue = mUi->dxPE01->currentIndex();
    // An empty connector box (-1) falls back to the first connector.
    const auto connector = QueryConditions::Connector(qMax(0, mUi->CmbLogic1->currentIndex()));
    const QString refused = mConditions.add(currentField(), mUi->CmbCompare1->currentText(), input,
                                            mUi->CheckBox1->isChecked(), mUi->CheckBox2->isChecked(), connector);
    if (!refused.isEmpty()) {
        Prompt::info(refused, kCaption, this);
        mUi->EdtfilterFrm->setFocus();
        return;
    }
    // The memo is rewritten from every condition rather than appended to, and the check boxes
    // reset only after an add is accepted.
    mUi->MemfilterFrm1->setPlainText(mConditions.displayLines().join(u'\n'));
    mUi->CheckBox1->setChecked(false);
    mUi->CheckBox2->setChecked(false);
}

void TRQNQDlgFrm::ExecClick()
{
    mConfirmed = true;
    // The pickers show dates; the preset moments keep their time of day, so an untouched
    // range from today to now stays a range.
    const QDateTime start(mUi->dxDE02->date(), mSettings.dateStart.time());
    const QDateTime end(mUi->dxDE03->date(), mSettings.dateEnd.time());
    mResult = mConditions.finish(mSettings.dateBetween, mDateColumn, start, end);
    accept();
}

void TRQNQDlgFrm::ClearClick()
{
    mConditions.clear();
    mUi->MemfilterFrm1->clear();
    mUi->CmbLogic1->setCurrentIndex(0);
    mUi->LbfilterFrm1->setFocus();
}

void TRQNQDlgFrm::CloseClick()
{
    // Clearing the result means TRQNQuery copies back empty texts.
    mConfirmed = false;
    mResult = {};
    reject();
}

bool TRQNQDlgFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier other than the keypad one lets the key through, so Ctrl+F2 is not caught but a
    // keypad Delete is.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_F2:
        AddClick();
        return true;
    case Qt::Key_F8:
        ExecClick();
        return true;
    // Escape is routed through CloseClick so the result is emptied, not merely rejected.
    case Qt::Key_Escape:
        CloseClick();
        return true;
    case Qt::Key_Delete:
        ClearClick();
        return true;
    default:
        return false;
    }
}
