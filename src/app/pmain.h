#pragma once

#include <QMainWindow>

class QLabel;
class QMdiArea;
class QTimer;

namespace Ui {
class Tfmmain;
}

// The main window: parent of every working window, holds the login state for the run.
class Tfmmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfmmain(QWidget *parent = nullptr);
    ~Tfmmain() override;

    // Login state, written only by the login; read by every window.
    QString CurrentUser;
    QString UserRights;
    QString RetailReturnFlag;
    // System parameters read once when the window is first shown.
    QString CheckInOutMode;
    int NearExpiryDays = 0;
    QString MinusStoresFlag;

    QMdiArea *mdiArea() const;
    void setDatabaseName(const QString &name);
    QString databaseName() const;

private:
    void updateClock();

    Ui::Tfmmain *mUi;
    QLabel *mUserPane = nullptr;
    QLabel *mClockPane = nullptr;
    QLabel *mDatabasePane = nullptr;
    QTimer *mClock = nullptr;
};

extern Tfmmain *fmmain;
