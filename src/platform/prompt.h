#pragma once

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

class QWidget;

// Every message box, question and file dialog of the program goes through this service, so
// tests can see each text and answer it.
class PromptService
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    // YesNoDefaultNo: a question whose safe answer No is preselected (deletes).
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~PromptService() = default;

    // While the box or dialog is open, the window it hangs from neither closes nor acts again
    // (BoxGuard).
    Answer message(QWidget *parent, const QString &text, const QString &caption, Icon icon, Buttons buttons);
    // Empty result: the user cancelled, or typed a name that cannot be used (a '"', which the
    // dialog takes as a list of names): that is said in a box, "文件名无效：…".
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);

    static PromptService &instance();
    // Installs a service (not owned); nullptr restores the message boxes.
    static void install(PromptService *service);

protected:
    virtual Answer showMessage(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                               Buttons buttons) = 0;
    virtual QString showSaveDialog(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
    virtual QString showOpenDialog(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
};

// The usual calls, with the captions the windows use most.
namespace Prompt {
// The caption of plain messages: the program's title (set once at start-up).
void setProgramTitle(const QString &title);
// A message without an icon under the program's name (the old plain message box).
void plain(const QString &text, QWidget *parent = nullptr);
void info(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
void warning(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
void error(const QString &text, const QString &caption = QStringLiteral("错误"), QWidget *parent = nullptr);
// Yes/No question; true on Yes.
bool ask(const QString &text, const QString &caption = QStringLiteral("提示"),
         PromptService::Icon icon = PromptService::Icon::Question, QWidget *parent = nullptr);
// The same with No preselected.
bool askDefaultNo(const QString &text, const QString &caption = QStringLiteral("提示"),
                  PromptService::Icon icon = PromptService::Icon::Question, QWidget *parent = nullptr);
} // namespace Prompt

// The service used by tests: records every prompt and gives scripted answers
// (Ok/Yes when nothing is scripted, an empty file name when no file name is scripted).
class ScriptedPrompt : public PromptService
{
public:
    struct Shown {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
        QString kind; // "message", "save" or "open"
        QPointer<QWidget> parent; // the window the box would hang from
        bool owned = false;       // that window reached the main window when the box was shown
    };

    ScriptedPrompt() { install(this); }
    ~ScriptedPrompt() override { install(nullptr); }

    QList<Shown> shown;
    QQueue<Answer> answers;
    QQueue<QString> fileNames;

    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

    // Runs while each box or file dialog is open, before its answer is taken: what a user does
    // meanwhile (the box is `shown.last()`).
    std::function<void()> whileOpen;

protected:
    Answer showMessage(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                       Buttons buttons) override;
    QString showSaveDialog(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString showOpenDialog(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;

private:
    void opened(Shown s);
};
