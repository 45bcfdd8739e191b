#pragma once

#include "app/core/queryconditions.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

namespace Ui {
class TRQNQDlgFrm;
}

// The condition dialog: the user adds conditions on the offered fields one by one (F2), and
// F8 gives the WHERE text. Opened by TRQNQuery::Execute only.
class TRQNQDlgFrm : public QDialog
{
    Q_OBJECT
public:
    struct Settings {
        QList<QueryField> fields;
        QString dateSeparator = QStringLiteral("'");
        QString whereWord = QStringLiteral("WHERE");
        bool dateBetween = false;
        QString dateFieldValue; // "caption?column"
        QDateTime dateStart;
        QDateTime dateEnd;
    };

    explicit TRQNQDlgFrm(const Settings &settings, QWidget *parent = nullptr);
    ~TRQNQDlgFrm() override;

    bool confirmed() const { return mConfirmed; }
    const QueryConditions::Result &result() const { return mResult; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void LbfilterFrm1Click();
    void AddClick();
    void ExecClick();
    void ClearClick();
    void CloseClick();
    QueryField currentField() const;

    Ui::TRQNQDlgFrm *mUi;
    Settings mSettings;
    QString mDateColumn;
    QueryConditions mConditions;
    bool mConfirmed = false;
    QueryConditions::Result mResult;
};
