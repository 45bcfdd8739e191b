#pragma once

#include <QString>

// Who is logged in and the system parameters of the run. The login and the main window's
// first show fill it; every window and widget-free unit reads it from here, never from the
// main window.
class Session
{
public:
    // Login state, written only by the login.
    QString user;             // as typed at the login
    QString rights;           // users.qx: rights codes anywhere in the text
    QString retailReturnFlag; // "0": the user may sell negative quantities (returns)

    // System parameters read once when the main window is first shown.
    QString checkInOutMode;   // "0": purchase audits post stock at once
    int nearExpiryDays = 0;   // "aage"
    QString minusStoresFlag;  // "minusStores"; "0": stock must not go negative

    // The trimmed user name is "admin" in any letter case (the rights test).
    bool isAdminName() const;
    // The trimmed user name is exactly "admin" (single privileged actions).
    bool isExactAdmin() const;
    // The rights code occurs in the rights text, or the user is "admin" (any case).
    bool hasRight(const QString &code) const;
    // May a sale or a document take stock below zero?
    bool mayStockGoNegative() const;
    // The same answer for a "minusStores" value carried elsewhere (a draft, a till).
    static bool mayStockGoNegative(const QString &minusStoresFlag);
    // May this user enter negative quantities at the counter (take goods back)?
    bool mayEnterReturns() const;

    // The run's one session.
    static Session &current();
};
