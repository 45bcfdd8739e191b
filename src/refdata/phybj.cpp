/*
 * Edits one member record through MemberStore. The constructor wires the buttons, the date picker
 * and a focus hook, then FormShow fills the disease list and, in edit mode, loads the member by
 * card number. The birth date uses the picker's lowest date, kNoDate, as a blank. birthDateText
 * and setBirthDateText convert between the stored text and the picker, and keep unreadable stored
 * text unless the user changes the date. Leaving the disease box adds a new disease type to the
 * store. Saving checks the card number and name, adds or updates the member, and accepts the
 * dialog.
 */
#include "refdata/phybj.h"
#include "ui_phybj.h"

#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "refdata/core/memberstore.h"
#include "refdata/members.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// The picker's lowest date stands for "no birth date" and shows as a blank.
const QDate kNoDate(1899, 12, 31);

} // namespace

Tfmhybj::Tfmhybj(const QString &editMode, const QString &cardNo, const QString &categoryCode, QWidget *parent)
    : QDialog(parent), EditMode(editMode), mUi(new Ui::Tfmhybj), mCategoryCode(categoryCode)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmhybj"));
    EnterFocus::install(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmhybj::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    QDateEdit *picker = mUi->RzDateTimePicker1;
    // The special value text is shown only at the minimum date, so kNoDate appears as a single
    // blank.
    picker->setMinimumDate(kNoDate);
    picker->setSpecialValueText(QStringLiteral(" "));
    mCalendar = picker->calendarWidget();
    // The calendar and the picker both go through eventFilter: the calendar for its Show event,
    // the picker for key presses.
    mCalendar->installEventFilter(this);
    picker->installEventFilter(this);
    // Every date change sets this flag, including changes made from code. setBirthDateText
    // therefore resets it after its own setDate.
    connect(picker, &QDateEdit::dateChanged, this, [this] { mBirthDateTouched = true; });

    // The combo box counts together with its child line edit. Moving the focus between them is not
    // a leave, so RzComboBox1Exit runs only when the focus goes somewhere else.
    mHooks.onFocusChanged(this, [this](QWidget *old, QWidget *now) {
        QComboBox *combo = mUi->RzComboBox1;
        const auto inCombo = [combo](QWidget *w) { return w && (w == combo || combo->isAncestorOf(w)); };
        if (inCombo(old) && !inCombo(now))
            RzComboBox1Exit();
    });

    if (EditMode == u"edit") {
        mUi->RzEdit1->setText(cardNo);
        // In edit mode the card number identifies the member to read and update, so it cannot be
        // typed over.
        mUi->RzEdit1->setReadOnly(true);
    }
    FormShow();
}

Tfmhybj::~Tfmhybj()
{
    delete mUi;
}

QString Tfmhybj::birthDateText() const
{
    const QDate d = mUi->RzDateTimePicker1->date();
    // A stored value the picker could not show stays as it was unless the user set a date.
    if (d == kNoDate && !mUnreadBirthDate.isEmpty() && !mBirthDateTouched)
        return mUnreadBirthDate;
    return d == kNoDate ? QString() : d.toString(QStringLiteral("yyyy-MM-dd"));
}

void Tfmhybj::setBirthDateText(const QString &text)
{
    // Older data and other programs wrote dates without leading zeros, with slashes or dots,
    // or with a time after them.
    QString t = text.trimmed().section(QRegularExpression(QStringLiteral("[ T]")), 0, 0);
    t.replace(u'/', u'-').replace(u'.', u'-');
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    // A date on or before kNoDate is treated as no date, because it would look like the blank.
    if (d.isValid() && d <= kNoDate)
        d = QDate();
    // Text that cannot be read, such as "abc", is kept here while the picker shows a blank. Empty
    // input leaves nothing kept.
    mUnreadBirthDate = d.isValid() ? QString() : text.trimmed();
    mUi->RzDateTimePicker1->setDate(d.isValid() ? d : kNoDate);
    // This must come after setDate, because the dateChanged it triggers has just set the flag.
    mBirthDateTouched = false;
}

void Tfmhybj::FormShow()
{
    QComboBox *diseases = mUi->RzComboBox1;
    diseases->clear();
    // Index -1 and an empty edit text make a new member start with no disease chosen.
    diseases->addItems(MemberStore().diseases());
    diseases->setCurrentIndex(-1);
    diseases->clearEditText();
    // Resets the picker to blank and drops any kept unreadable text before a member is loaded.
    setBirthDateText(QString());

    if (EditMode != u"edit") {
        // A new member starts with RadioButton1 checked, which is saved as flag "0".
        mUi->RadioButton1->setChecked(true);
        mUi->RzEdit1->setFocus();
        return;
    }
    MemberStore::Member m;
    DbResult read;
    // The member is looked up by the trimmed card number.
    const bool found = MemberStore().read(mUi->RzEdit1->text().trimmed(), &m, &read);
    // When the read fails or no member is found, the form stays blank apart from the card number.
    if (!reportIfFailed(read, QStringLiteral("读取会员信息失败"), this) || !found)
        return;
    mUi->RzEdit2->setText(m.name);
    mUi->RzEdit3->setText(m.phone);
    mUi->RzEdit4->setText(m.address);
    mUi->RzEdit5->setText(m.remark);
    mUi->RzEdit6->setText(m.label);
    mUi->RzEdit7->setText(m.mobile);
    if (m.flag == u"0")
        mUi->RadioButton1->setChecked(true);
    else
        mUi->RadioButton2->setChecked(true);
    if (!m.disease.isEmpty())
        diseases->setEditText(m.disease);
    setBirthDateText(m.birthDate);
    mUi->RzEdit2->setFocus();
}

void Tfmhybj::RzComboBox1Exit()
{
    // A new disease type joins the list for every later member (and the goods editor). An
    // empty field names none.
    const QString disease = mUi->RzComboBox1->currentText().trimmed();
    if (disease.isEmpty())
        return;
    // The item is added to this list only when the store took the new disease and the list does
    // not already have it.
    if (MemberStore().addDisease(disease) && mUi->RzComboBox1->findText(disease) < 0)
        mUi->RzComboBox1->addItem(disease);
}

bool Tfmhybj::eventFilter(QObject *watched, QEvent *event)
{
    QDateEdit *picker = mUi->RzDateTimePicker1;
    if (watched == picker && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Delete empties the birth date again.
        if (key->key() == Qt::Key_Delete) {
            picker->setDate(kNoDate);
            return true;
        }
        // Typing into an empty picker, or stepping it, starts from today with the year
        // selected, so "1980-05-12" can be typed straight in.
        const bool digit = key->text().size() == 1 && key->text().at(0).isDigit();
        if (picker->date() == kNoDate && (digit || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            picker->setDate(QDate::currentDate());
            picker->setSelectedSection(QDateTimeEdit::YearSection);
        }
    }
    // The calendar of an empty picker opens on this month, not on the blank's far past.
    if (watched == mCalendar && event->type() == QEvent::Show && picker->date() == kNoDate)
        mCalendar->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    // The key event is passed on, so after the date is set the picker still handles the digit or
    // arrow itself.
    return QDialog::eventFilter(watched, event);
}

void Tfmhybj::RzBitBtn1Click()
{
    if (mUi->RzEdit1->text().trimmed().isEmpty()) {
        Prompt::warning(QStringLiteral("会员编号不能为空！"), QStringLiteral("系统提示信息"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    if (mUi->RzEdit2->text().trimmed().isEmpty()) {
        Prompt::warning(QStringLiteral("名称不能为空！"), QStringLiteral("系统提示信息"), this);
        mUi->RzEdit2->setFocus();
        return;
    }
    const bool isNew = EditMode != u"edit";
    // RadioButton1 maps to "0" and RadioButton2 to "1", the same mapping FormShow uses when
    // reading.
    const QString flag = mUi->RadioButton1->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    MemberStore::Member m;
    m.cardNo = mUi->RzEdit1->text();
    m.name = mUi->RzEdit2->text();
    m.phone = mUi->RzEdit3->text();
    m.address = mUi->RzEdit4->text();
    m.flag = flag;
    m.remark = mUi->RzEdit5->text();
    m.category = mCategoryCode;
    m.label = mUi->RzEdit6->text();
    m.mobile = mUi->RzEdit7->text();
    // This can be unreadable stored text that is kept unchanged, as well as a formatted date or
    // empty.
    m.birthDate = birthDateText();
    m.disease = mUi->RzComboBox1->currentText();
    MemberStore store;
    // The mode chooses insert or update. On failure the dialog stays open with what was entered.
    const DbResult saved = isNew ? store.add(m) : store.update(m);
    if (!saved) {
        qWarning("member save: %s", qPrintable(saved.reason));
        Members::plainMessage(QStringLiteral("数据存储错误"), this);
        return;
    }
    if (!isNew)
        EditMode.clear();
    accept();
}
