#include "retail/plssk.h"
#include "ui_plssk.h"

#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "retail/spokenamount.h"
#include "retail/core/counterstore.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>

namespace {

const QString kOutOfRange = QStringLiteral("收款错误，收款金额超出范围");
// The amount received may differ from the total by at most this many fen either way.
constexpr qint64 kToleranceFen = 10;

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

Tfmlssk::Tfmlssk(const TicketDraft &draft, bool speakAmounts, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmlssk), mDraft(draft), mSpeak(speakAmounts)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmlssk"));
    mUi->ComboBox3->installEventFilter(this);
    mUi->RzEdit4->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmlssk::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

Tfmlssk::~Tfmlssk()
{
    delete mUi;
}

void Tfmlssk::FormShow()
{
    QStringList styles;
    reportIfFailed(CounterStore::payStyles(&styles), QStringLiteral("读取收款方式失败"), this);
    mUi->ComboBox3->addItems(styles);
    if (mUi->ComboBox3->count() > 0)
        mUi->ComboBox3->setCurrentIndex(0);
    mUi->ComboBox3->setFocus();
}

bool Tfmlssk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->ComboBox3) {
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
            ComboBox3Enter();
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            mUi->RzEdit4->setText(Money::plainText(mDraft.totalFen));
    } else if (watched == mUi->RzEdit4 && event->type() == QEvent::FocusIn) {
        // The prefilled total is selected so that a cashier's first key replaces it; after a
        // mouse press has placed the caret, hence once the press is through.
        QTimer::singleShot(0, mUi->RzEdit4, &QLineEdit::selectAll);
    } else if (watched == mUi->RzEdit4 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            RzEdit4Enter();
            return true;
        }
        if (key->key() == Qt::Key_Backspace || key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        const QChar c = key->text().at(0);
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return true;
        if (c == u'.' && mUi->RzEdit4->text().contains(u'.'))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmlssk::ComboBox3Enter()
{
    mUi->RzEdit4->setText(Money::plainText(mDraft.totalFen));
    mUi->RzEdit4->setFocus();
    mUi->RzEdit4->selectAll();
}

bool Tfmlssk::amountsInRange(qint64 *receivedFen, qint64 *diffFen)
{
    if (mUi->RzEdit4->text().trimmed().isEmpty())
        mUi->RzEdit4->setText(Money::plainText(mDraft.totalFen));
    qint64 received = 0;
    const bool number = Money::parseFen(mUi->RzEdit4->text(), &received);
    if (!number || std::llabs(received - mDraft.totalFen) > kToleranceFen) {
        Prompt::warning(number ? kOutOfRange : QStringLiteral("输入格式错误"), QStringLiteral("提示"), this);
        mUi->RzBitBtn1->setEnabled(false);
        // Back in the amount with its text selected, so what the cashier types next replaces it.
        activateWindow();
        mUi->RzEdit4->setFocus();
        mUi->RzEdit4->selectAll();
        return false;
    }
    // An amount typed beyond the fen ("146.195") is taken at its fen: the field shows what is
    // stored and printed, and the change is worked out from that.
    double typed = 0;
    if (Money::toNumber(mUi->RzEdit4->text(), &typed) && typed != Money::fromFen(received))
        mUi->RzEdit4->setText(Money::text(received));
    *receivedFen = received;
    *diffFen = received - mDraft.totalFen;
    return true;
}

bool Tfmlssk::RzEdit4Enter()
{
    qint64 received = 0;
    qint64 diff = 0;
    if (!amountsInRange(&received, &diff))
        return false;
    mUi->RzBitBtn1->setEnabled(true);
    mUi->RzEdit5->setText(Money::text(diff));
    if (mSpeak) {
        for (const qint64 fen : {received, diff}) {
            const auto reading = MoneyToChinese(fen);
            if (!reading) {
                Prompt::warning(MoneyTooLargeText(), QStringLiteral("提示"), this);
                return false;
            }
            SpeakAmount(*reading);
        }
    }
    mUi->RzBitBtn1->setFocus();
    return true;
}

void Tfmlssk::RzBitBtn1Click()
{
    // The amount is checked again here: an amount typed without Enter must not be saved
    // with a rounding difference that was never worked out.
    qint64 received = 0;
    qint64 diff = 0;
    if (!amountsInRange(&received, &diff))
        return;
    mUi->RzEdit5->setText(Money::text(diff));
    mUi->RzBitBtn1->setEnabled(false);
    const TicketSaveResult r = SaveTicket(mDraft, {mUi->ComboBox3->currentText(), received, diff});
    if (!r.ok) {
        qWarning("retail ticket %s not saved: %s", qPrintable(mDraft.proofNo), qPrintable(r.message));
        // Refused for stock, the cashier also reads which goods and how much is missing.
        Prompt::error(r.shortText.isEmpty() ? TicketSaveFailedText() : TicketSaveFailedText() + u'\n' + r.shortText,
                      QStringLiteral("错误"), this);
        reject();
        return;
    }
    mSaved = true;
    mSavedNo = r.proofNo;
    accept();
}
