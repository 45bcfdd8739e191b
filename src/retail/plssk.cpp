#include "retail/plssk.h"
#include "ui_plssk.h"

Tfmlssk::Tfmlssk(const TicketDraft &draft, bool speakAmounts, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmlssk), mDraft(draft), mSpeak(speakAmounts)
{
    mUi->setupUi(this);
}

Tfmlssk::~Tfmlssk()
{
    delete mUi;
}

bool Tfmlssk::eventFilter(QObject *watched, QEvent *event)
{
    return QDialog::eventFilter(watched, event);
}

void Tfmlssk::FormShow() {}
void Tfmlssk::ComboBox3Enter() {}
bool Tfmlssk::RzEdit4Enter() { return false; }
void Tfmlssk::RzBitBtn1Click() {}
