#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

// The states of a document sheet form and which toolbar buttons each leaves enabled, without a
// window. The form asks it after every action and shows what it says.
class DocumentSession
{
public:
    enum class State {
        Empty,    // view state, nothing to show
        Browsing, // view state, a stored document shown
        New,      // entry of a new document
        Editing,  // entry of a stored document ("编辑")
    };
    enum Button {
        New = 0x1,       // 新增
        Save = 0x2,      // 保存
        Edit = 0x4,      // 编辑
        Audit = 0x8,     // 审核
        First = 0x10,    // 最前
        Prev = 0x20,     // 向前
        Next = 0x40,     // 向后
        Last = 0x80,     // 最后
        Exit = 0x100,    // 退出
        Delete = 0x200,  // 删除 (acts only in view state)
        Print = 0x400,   // 打印 (acts only in view state)
        Export = 0x800,  // 导出
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    // `printWhenShown`: 打印 is on only while a stored document is shown.
    explicit DocumentSession(bool hasAudit = true, bool printWhenShown = false);

    State state() const { return mState; }
    Buttons enabled() const { return mEnabled; }
    bool isEnabled(Button b) const { return mEnabled.testFlag(b); }
    bool isEntry() const { return mState == State::New || mState == State::Editing; }
    // "EDIT" while a stored document is edited, empty otherwise.
    QString EditMode() const { return mState == State::Editing ? QStringLiteral("EDIT") : QString(); }
    // The header and grid take input once the first 新增 or 编辑 happened, until the form closes.
    bool writable() const { return mWritable; }

    const QStringList &list() const { return mList; }
    int position() const { return mPos; }
    // The number of the browse list's current document; empty when the list is empty.
    QString current() const;

    // Opening: the list's last document.
    void open(const QStringList &list);
    // Navigation; false when it does not move (then nothing is reloaded).
    bool first();
    bool prev();
    bool next();
    bool last();
    // Moves to position `pos` of the list (a located document).
    bool goTo(int pos);

    void startNew();
    void startEdit();
    // 编辑 or 审核 found the document audited meanwhile: the browse list is empty until it reopens.
    void refused();
    // The save's question is being asked ("保存" disabled) / the save failed (entry stays).
    void saveAsked();
    void saveFailed();
    // After a save (or its question answered No): the reopened list at `number`, else its first.
    void saved(const QStringList &list, const QString &number);
    void auditFailed();
    // After an audit or a delete: the reopened list at its last document.
    void reopened(const QStringList &list);

private:
    void viewButtons(bool atEnd);
    Buttons alwaysOn() const;

    bool mHasAudit;
    bool mPrintWhenShown;
    State mState = State::Empty;
    Buttons mEnabled;
    QStringList mList;
    int mPos = -1;
    bool mWritable = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DocumentSession::Buttons)
