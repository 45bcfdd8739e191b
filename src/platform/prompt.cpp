#include "platform/prompt.h"

#include "platform/boxguard.h"
#include "platform/core/databaselink.h"
#include "platform/core/usercancel.h"
#include "platform/windowowner.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>

namespace {

// A box stands centred over the window that asked, within that window's screen, also when it
// does not hang from it (before the main window is shown) and wherever a window manager would
// put a box of its own accord.
void placeOver(QMessageBox &box, const QWidget *asking)
{
    if (!asking || !asking->isVisible())
        return;
    box.ensurePolished();
    const QSize size = box.sizeHint();
    QRect placed(QPoint(0, 0), size);
    // A child window inside the main window is no window of its own: its place on the screen.
    const QRect over = asking->isWindow() ? asking->frameGeometry()
                                          : QRect(asking->mapToGlobal(QPoint(0, 0)), asking->size());
    placed.moveCenter(over.center());
    if (const QScreen *screen = asking->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(qBound(room.left(), placed.left(), qMax(room.left(), room.right() + 1 - size.width())));
        placed.moveTop(qBound(room.top(), placed.top(), qMax(room.top(), room.bottom() + 1 - size.height())));
    }
    box.move(placed.topLeft());
}

// The window that asked for a box on behalf of `owner`: the child window of the main window
// holding it (or, when the box was asked for by no window in particular, the child window the
// user works in), else its own window.
QWidget *askingWindow(QWidget *owner, bool named)
{
    if (!owner)
        return nullptr;
    for (QWidget *w = owner; w && !w->isWindow(); w = w->parentWidget())
        if (w->windowType() == Qt::SubWindow)
            return w;
    QWidget *window = owner->window();
    if (!named && window == WindowOwner::main())
        if (auto *area = window->findChild<QMdiArea *>())
            if (QMdiSubWindow *child = area->activeSubWindow(); child && child->isVisible() && !child->isMinimized())
                return child;
    return window;
}

// The save dialog takes a name with '"' as a list of names ("a" "b") and hands back another
// file than the one typed (the part between the quotes, in the folder shown). Such a name comes
// back as typed, for saveFileName() to refuse.
class SaveDialog : public QFileDialog
{
public:
    SaveDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
        : QFileDialog(parent, caption, dir, filter)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }

    QString typedList;

    void accept() override
    {
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (edit && edit->text().contains(u'"')) {
            typedList = directory().absoluteFilePath(edit->text());
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

class MessageBoxPrompt : public PromptService
{
protected:
    Answer showMessage(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                   Buttons buttons) override
    {
        QWidget *owner = WindowOwner::boxParent(parent);
        QWidget *asking = askingWindow(owner, parent != nullptr);
        // Before the main window is on the screen (the login, the configuration at start-up)
        // a box hanging from the dialog shown meanwhile froze under a window manager, which
        // kept handing the focus back to that dialog: the box stands on its own then.
        if (const QWidget *main = WindowOwner::main(); main && !main->isVisible())
            owner = nullptr;
        // On the heap: should its window go regardless, it takes the box along instead of
        // freeing a box on this stack.
        QPointer<QMessageBox> box = new QMessageBox(owner);
        box->setWindowTitle(caption);
        box->setText(text);
        switch (icon) {
        case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box->setIcon(QMessageBox::Information); break;
        case Icon::Warning: box->setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box->setIcon(QMessageBox::Critical); break;
        case Icon::Question: box->setIcon(QMessageBox::Question); break;
        }
        switch (buttons) {
        case Buttons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoDefaultNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box->setDefaultButton(QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        placeOver(*box, asking);
        const int result = box->exec();
        delete box;
        switch (result) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default:
            return (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo) ? Answer::No : Answer::Ok;
        }
    }

    QString showSaveDialog(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override
    {
        SaveDialog dialog(WindowOwner::boxParent(parent), caption, dir, filter);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.typedList.isEmpty() ? dialog.selectedFiles().value(0) : dialog.typedList;
    }

    QString showOpenDialog(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override
    {
        return QFileDialog::getOpenFileName(WindowOwner::boxParent(parent), caption, dir, filter);
    }
};

// A failure message shown right after the database connection was lost says so, whichever
// way the window reports it.
QString withConnectionNote(const QString &text)
{
    const QString note = DatabaseLink::takeNote();
    return note.isEmpty() ? text : text + u'\n' + note;
}

// Why a name from the save dialog cannot be used; empty when it can.
QString unusableNameReason(const QString &name)
{
    const QString file = QFileInfo(name).fileName();
    if (file.contains(u'"'))
        return QStringLiteral("文件名中不能有双引号（\"）。");
    for (const QChar c : file)
        if (c.unicode() < 0x20)
            return QStringLiteral("文件名中不能有控制字符。");
    return QString();
}

MessageBoxPrompt gMessageBoxes;
PromptService *gInstalled = nullptr;
QString gProgramTitle;

} // namespace

PromptService &PromptService::instance()
{
    return gInstalled ? *gInstalled : static_cast<PromptService &>(gMessageBoxes);
}

void PromptService::install(PromptService *service)
{
    gInstalled = service;
}

PromptService::Answer PromptService::message(QWidget *parent, const QString &text, const QString &caption,
                                             Icon icon, Buttons buttons)
{
    const BoxGuard guard(WindowOwner::boxParent(parent));
    return showMessage(parent, text, caption, icon, buttons);
}

QString PromptService::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    const BoxGuard guard(WindowOwner::boxParent(parent));
    const QString name = showSaveDialog(parent, caption, dir, filter);
    if (const QString why = unusableNameReason(name); !why.isEmpty()) {
        showMessage(parent, QStringLiteral("文件名无效：%1\n%2").arg(QFileInfo(name).fileName(), why),
                    QStringLiteral("提示"), Icon::Warning, Buttons::Ok);
        return QString();
    }
    return name;
}

QString PromptService::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    const BoxGuard guard(WindowOwner::boxParent(parent));
    return showOpenDialog(parent, caption, dir, filter);
}

namespace Prompt {

void setProgramTitle(const QString &title)
{
    gProgramTitle = title;
}

void plain(const QString &text, QWidget *parent)
{
    if (UserCancel::take())
        return;
    PromptService::instance().message(parent, withConnectionNote(text), gProgramTitle,
                                      PromptService::Icon::None, PromptService::Buttons::Ok);
}

void info(const QString &text, const QString &caption, QWidget *parent)
{
    PromptService::instance().message(parent, text, caption, PromptService::Icon::Information,
                                      PromptService::Buttons::Ok);
}

void warning(const QString &text, const QString &caption, QWidget *parent)
{
    if (UserCancel::take())
        return;
    PromptService::instance().message(parent, withConnectionNote(text), caption, PromptService::Icon::Warning,
                                      PromptService::Buttons::Ok);
}

void error(const QString &text, const QString &caption, QWidget *parent)
{
    if (UserCancel::take())
        return;
    PromptService::instance().message(parent, withConnectionNote(text), caption, PromptService::Icon::Critical,
                                      PromptService::Buttons::Ok);
}

bool ask(const QString &text, const QString &caption, PromptService::Icon icon, QWidget *parent)
{
    return PromptService::instance().message(parent, text, caption, icon, PromptService::Buttons::YesNo)
        == PromptService::Answer::Yes;
}

bool askDefaultNo(const QString &text, const QString &caption, PromptService::Icon icon, QWidget *parent)
{
    return PromptService::instance().message(parent, text, caption, icon, PromptService::Buttons::YesNoDefaultNo)
        == PromptService::Answer::Yes;
}

} // namespace Prompt

namespace {

ScriptedPrompt::Shown record(QWidget *parent, ScriptedPrompt::Shown s)
{
    s.parent = WindowOwner::boxParent(parent);
    s.owned = WindowOwner::isOwned(s.parent);
    return s;
}

} // namespace

void ScriptedPrompt::opened(Shown s)
{
    shown.append(std::move(s));
    if (whileOpen)
        whileOpen();
}

PromptService::Answer ScriptedPrompt::showMessage(QWidget *parent, const QString &text, const QString &caption,
                                                  Icon icon, Buttons buttons)
{
    opened(record(parent, Shown{text, caption, icon, buttons, QStringLiteral("message"), {}, false}));
    if (!answers.isEmpty())
        return answers.dequeue();
    return (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel || buttons == Buttons::YesNoDefaultNo)
        ? Answer::Yes
        : Answer::Ok;
}

QString ScriptedPrompt::showSaveDialog(QWidget *parent, const QString &caption, const QString &, const QString &)
{
    opened(record(parent, Shown{QString(), caption, Icon::None, Buttons::Ok, QStringLiteral("save"), {}, false}));
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompt::showOpenDialog(QWidget *parent, const QString &caption, const QString &, const QString &)
{
    opened(record(parent, Shown{QString(), caption, Icon::None, Buttons::Ok, QStringLiteral("open"), {}, false}));
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        if (s.kind == u"message")
            out << s.text;
    return out;
}
