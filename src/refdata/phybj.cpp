#include "refdata/phybj.h"
#include "ui_phybj.h"

#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "refdata/members.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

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
    picker->setMinimumDate(kNoDate);
    picker->setSpecialValueText(QStringLiteral(" "));
    mCalendar = picker->calendarWidget();
    mCalendar->installEventFilter(this);
    picker->installEventFilter(this);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        QComboBox *combo = mUi->RzComboBox1;
        const auto inCombo = [combo](QWidget *w) { return w && (w == combo || combo->isAncestorOf(w)); };
        if (inCombo(old) && !inCombo(now))
            RzComboBox1Exit();
    });

    if (EditMode == u"edit") {
        mUi->RzEdit1->setText(cardNo);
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
    return d == kNoDate ? QString() : d.toString(QStringLiteral("yyyy-MM-dd"));
}

void Tfmhybj::setBirthDateText(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    mUi->RzDateTimePicker1->setDate(d.isValid() ? d : kNoDate);
}

void Tfmhybj::FormShow()
{
    QComboBox *diseases = mUi->RzComboBox1;
    diseases->clear();
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT name FROM bl ORDER BY id")))
        while (q.next())
            diseases->addItem(q.value(0).toString().trimmed());
    diseases->setCurrentIndex(-1);
    diseases->clearEditText();
    setBirthDateText(QString());

    if (EditMode != u"edit") {
        mUi->RadioButton1->setChecked(true);
        mUi->RzEdit1->setFocus();
        return;
    }
    q.prepare(QStringLiteral("SELECT name, phone, address, bz, bh, sj, userflag, medrequ, health FROM hyzl WHERE cardno = ?"));
    q.addBindValue(mUi->RzEdit1->text().trimmed());
    if (!q.exec() || !q.next())
        return;
    mUi->RzEdit2->setText(q.value(0).toString().trimmed());
    mUi->RzEdit3->setText(q.value(1).toString().trimmed());
    mUi->RzEdit4->setText(q.value(2).toString().trimmed());
    mUi->RzEdit5->setText(q.value(3).toString().trimmed());
    mUi->RzEdit6->setText(q.value(4).toString().trimmed());
    mUi->RzEdit7->setText(q.value(5).toString().trimmed());
    if (q.value(6).toString() == u"0")
        mUi->RadioButton1->setChecked(true);
    else
        mUi->RadioButton2->setChecked(true);
    const QString disease = q.value(7).toString().trimmed();
    if (!disease.isEmpty())
        diseases->setEditText(disease);
    setBirthDateText(q.value(8).toString());
    mUi->RzEdit2->setFocus();
}

void Tfmhybj::RzComboBox1Exit()
{
    // A new disease type joins the list for every later member (and the goods editor). An
    // empty field names none.
    const QString disease = mUi->RzComboBox1->currentText().trimmed();
    if (disease.isEmpty())
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM bl WHERE trim(name) = ?"));
    q.addBindValue(disease);
    if (!q.exec() || !q.next() || q.value(0).toInt() > 0)
        return;
    q.prepare(QStringLiteral("INSERT INTO bl (name) VALUES (?)"));
    q.addBindValue(disease);
    if (q.exec() && mUi->RzComboBox1->findText(disease) < 0)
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
    const QString flag = mUi->RadioButton1->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    QSqlQuery q;
    if (isNew) {
        // xfje is left to its default: a new member starts with no points.
        q.prepare(QStringLiteral("INSERT INTO hyzl (cardno, name, phone, address, userflag, bz, cardpno, bh, sj, health,"
                                 " medrequ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(mUi->RzEdit1->text().trimmed());
        q.addBindValue(mUi->RzEdit2->text().trimmed());
        q.addBindValue(mUi->RzEdit3->text());
        q.addBindValue(mUi->RzEdit4->text());
        q.addBindValue(flag);
        q.addBindValue(mUi->RzEdit5->text());
        q.addBindValue(mCategoryCode);
        q.addBindValue(mUi->RzEdit6->text());
        q.addBindValue(mUi->RzEdit7->text());
        q.addBindValue(birthDateText());
        q.addBindValue(mUi->RzComboBox1->currentText());
    } else {
        q.prepare(QStringLiteral("UPDATE hyzl SET name = ?, phone = ?, address = ?, userflag = ?, bz = ?, bh = ?, sj = ?,"
                                 " health = ?, medrequ = ? WHERE cardno = ?"));
        q.addBindValue(mUi->RzEdit2->text());
        q.addBindValue(mUi->RzEdit3->text());
        q.addBindValue(mUi->RzEdit4->text());
        q.addBindValue(flag);
        q.addBindValue(mUi->RzEdit5->text());
        q.addBindValue(mUi->RzEdit6->text());
        q.addBindValue(mUi->RzEdit7->text());
        q.addBindValue(birthDateText());
        q.addBindValue(mUi->RzComboBox1->currentText());
        q.addBindValue(mUi->RzEdit1->text());
    }
    // A member another workstation deleted meanwhile is not silently "saved".
    if (!q.exec() || q.numRowsAffected() != 1) {
        Members::plainMessage(QStringLiteral("数据存储错误"), this);
        return;
    }
    if (!isNew)
        EditMode.clear();
    accept();
}
