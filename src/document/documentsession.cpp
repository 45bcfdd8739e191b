/*
 * Tracks a document form's toolbar: the document numbers being browsed, the position in that list,
 * the mode (empty, browsing, new, editing) and the buttons enabled. Each call moves the state and
 * either rebuilds the button set through viewButtons or adjusts single flags. A save runs
 * saveAsked and then saved or saveFailed, so Save stays off while the save is pending and comes
 * back only after a failure.
 */
#include "document/documentsession.h"

DocumentSession::DocumentSession(bool hasAudit, bool printWhenShown)
    : mHasAudit(hasAudit), mPrintWhenShown(printWhenShown)
{
    // Opening an empty list starts the session in the Empty state, with only New and the always-on
    // buttons.
    open({});
}

DocumentSession::Buttons DocumentSession::alwaysOn() const
{
    // When printing happens as a document is shown, Print is left out here and added by
    // viewButtons only once a document is on screen.
    return mPrintWhenShown ? Buttons(Exit | Delete | Export) : Buttons(Exit | Delete | Print | Export);
}

QString DocumentSession::current() const
{
    return mPos >= 0 && mPos < mList.size() ? mList[mPos] : QString();
}

void DocumentSession::viewButtons(bool atEnd)
{
    mEnabled = alwaysOn() | New;
    if (mList.isEmpty()) {
        mState = State::Empty;
        mPos = -1;
        return;
    }
    mState = State::Browsing;
    if (mPrintWhenShown)
        mEnabled |= Print;
    if (mHasAudit)
        mEnabled |= Edit | Audit;
    // With atEnd, Next and Last stay off because the newest document is shown.
    mEnabled |= atEnd ? Buttons(First | Prev) : Buttons(First | Prev | Next | Last);
}

void DocumentSession::open(const QStringList &list)
{
    mList = list;
    // The newest document is the last entry. An empty list gives -1, which viewButtons also sets.
    mPos = int(list.size()) - 1;
    viewButtons(true);
}

bool DocumentSession::first()
{
    if (isEntry() || mPos <= 0)
        return false;
    mPos = 0;
    // At position 0 the First and Prev buttons go off, while Next and Last come on.
    mEnabled = (mEnabled & ~Buttons(First | Prev)) | Next | Last;
    return true;
}

bool DocumentSession::prev()
{
    if (isEntry() || mPos <= 0)
        return false;
    --mPos;
    mEnabled |= First | Prev | Next | Last;
    return true;
}

bool DocumentSession::next()
{
    if (isEntry() || mPos < 0 || mPos >= mList.size() - 1)
        return false;
    ++mPos;
    mEnabled |= First | Prev | Next | Last;
    return true;
}

bool DocumentSession::last()
{
    if (isEntry() || mList.isEmpty())
        return false;
    mPos = int(mList.size()) - 1;
    viewButtons(true);
    return true;
}

bool DocumentSession::goTo(int pos)
{
    if (isEntry() || pos < 0 || pos >= mList.size())
        return false;
    mPos = pos;
    mEnabled |= First | Prev | Next | Last;
    // The ends of the list switch off the buttons that cannot move further; for example, in a list
    // of 3, goTo(2) turns off Next and Last.
    if (pos == 0)
        mEnabled &= ~Buttons(First | Prev);
    if (pos == mList.size() - 1)
        mEnabled &= ~Buttons(Next | Last);
    return true;
}

void DocumentSession::startNew()
{
    mState = State::New;
    mWritable = true;
    mEnabled = alwaysOn() | Save;
}

void DocumentSession::startEdit()
{
    mState = State::Editing;
    mWritable = true;
    mEnabled = alwaysOn() | Save;
}

void DocumentSession::refused()
{
    // With the list cleared, viewButtons falls back to the Empty state.
    mList.clear();
    viewButtons(true);
}

void DocumentSession::saveAsked()
{
    mEnabled &= ~Buttons(Save);
}

void DocumentSession::saveFailed()
{
    mEnabled |= Save;
}

void DocumentSession::saved(const QStringList &list, const QString &number)
{
    mList = list;
    // For example, in the list {A, B, C} with the saved number missing, a kind with an audit shows
    // A (position 0), and one without shows C (position 2).
    const int at = int(list.indexOf(number.trimmed()));
    // A sheet answered No is not in the list: kinds without an audit show their newest again.
    mPos = at >= 0 ? at : (mHasAudit || list.isEmpty() ? 0 : int(list.size()) - 1);
    // As the list is shown after a save: 向后 and 最后 stay off wherever the document stands.
    viewButtons(true);
}

void DocumentSession::auditFailed()
{
    mEnabled |= Audit;
}

void DocumentSession::reopened(const QStringList &list)
{
    open(list);
}
