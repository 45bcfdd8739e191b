#pragma once

#include "retail/core/ticketsave.h"

#include <QDialog>

namespace Ui {
class Tfmlssk;
}

// The payment dialog: payment style and amount received for the counter's ticket, then the save.
// Used by the counter:
//   Tfmlssk pay(draft, speakAmounts, this);
//   Modal::exec(&pay);
//   if (pay.saved()) { LastSavedNo = pay.savedNo(); reset the counter; print when ticked }
//   else LastSavedNo = the counter's current number;
class Tfmlssk : public QDialog
{
    Q_OBJECT
public:
    Tfmlssk(const TicketDraft &draft, bool speakAmounts, QWidget *parent = nullptr);
    ~Tfmlssk() override;

    bool saved() const { return mSaved; }
    QString savedNo() const { return mSavedNo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void ComboBox3Enter();
    bool RzEdit4Enter();
    // Takes the total for an empty amount; false (and says why) when the amount is not within
    // the tolerance of the total.
    bool amountsInRange(qint64 *receivedFen, qint64 *diffFen);
    void RzBitBtn1Click();

    Ui::Tfmlssk *mUi;
    TicketDraft mDraft;
    bool mSpeak = false;
    bool mSaved = false;
    QString mSavedNo;
};
