#pragma once

#include "platform/apphooks.h"

#include <QDialog>

namespace Ui {
class Tfmhybj;
}

class QCalendarWidget;

// The member editor (会员编辑): a new member of the member window's chosen category, or the
// member with a given card number (which cannot be changed here).
class Tfmhybj : public QDialog
{
    Q_OBJECT
public:
    // editMode "edit": the member `cardNo`; empty: a new member of category `categoryCode`.
    Tfmhybj(const QString &editMode, const QString &cardNo, const QString &categoryCode, QWidget *parent = nullptr);
    ~Tfmhybj() override;

    QString EditMode;

    // The birth date as stored: "yyyy-MM-dd", or empty while none is chosen.
    QString birthDateText() const;
    void setBirthDateText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void RzComboBox1Exit();
    void RzBitBtn1Click();

    Ui::Tfmhybj *mUi;
    QString mCategoryCode;
    QString mUnreadBirthDate;       // the stored birth date when the picker cannot show it
    bool mBirthDateTouched = false; // the user changed the picker since it was filled
    QCalendarWidget *mCalendar = nullptr;
    AppHooks mHooks; // last: ends before the members above go
};
