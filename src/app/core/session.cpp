/*
 * Holds the logged-in user and the run's system parameters in one static Session, and answers
 * rights and policy questions from those fields.
 */
#include "app/core/session.h"

bool Session::isAdminName() const
{
    // Accepts " Admin " or "ADMIN"; isExactAdmin below accepts only the lower-case name.
    return user.trimmed().compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

bool Session::isExactAdmin() const
{
    return user.trimmed() == QLatin1String("admin");
}

bool Session::hasRight(const QString &code) const
{
    // An empty code grants nothing except to admin.
    return isAdminName() || (!code.isEmpty() && rights.contains(code));
}

bool Session::mayStockGoNegative() const
{
    return mayStockGoNegative(minusStoresFlag);
}

bool Session::mayStockGoNegative(const QString &minusStoresFlag)
{
    // Only an explicit "0" forbids it: an unset parameter has always let stock go negative.
    return minusStoresFlag.trimmed() != QLatin1String("0");
}

bool Session::mayEnterReturns() const
{
    // Returns are allowed by the user's flag "0", or for the exact lower-case admin only.
    return retailReturnFlag.trimmed() == QLatin1String("0") || isExactAdmin();
}

Session &Session::current()
{
    static Session session;
    return session;
}
