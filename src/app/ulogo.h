#pragma once

#include <QDialog>

namespace Ui {
class Tulog;
}

// The login dialog, run at start and by the main window's re-login.
class Tulog : public QDialog
{
    Q_OBJECT
public:
    explicit Tulog(QWidget *parent = nullptr);
    ~Tulog() override;

    // Runs the login modally over `parent`; a login fills Session. Returns false when the program ends instead (nobody logged in,
    // "取消", the third wrong password of the run, or no user can exist); the end has then
    // been requested.
    static bool run(QWidget *parent);

    // Wrong passwords of the whole run; never reset, not by a successful login nor a re-login.
    static int LoginFailures;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Lists the users, creating "admin" when there is none. False when nobody can log in.
    bool FormShow();
    static void forgetFirstAdminPassword();
    void RzBitBtn1Click();
    void RzBitBtn2Click();

    Ui::Tulog *mUi;
    bool mEndProgram = false;
};
