#include "app/pyhgl.h"
#include "ui_pyhgl.h"

#include "app/pzjyh.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Every password looks the same: neither the hash nor the length of a password shows.
const QString kPasswordMask = QStringLiteral("******");

// The field may stand in the editor while the list's 保存 had the keyboard: the editor takes
// it back, so the next keys go into the field.
void focusTo(QLineEdit *edit)
{
    edit->window()->raise();
    edit->window()->activateWindow();
    edit->setFocus();
    edit->selectAll();
}

} // namespace

Tfmyhgl::Tfmyhgl(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmyhgl)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmyhgl"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmyhgl::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmyhgl::RzToolButton2Click);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmyhgl::RzToolButton3Click);
    connect(mUi->RzToolButton4, &QToolButton::clicked, this, &Tfmyhgl::RzToolButton4Click);
    connect(mUi->RzToolButton5, &QToolButton::clicked, this, &Tfmyhgl::RzToolButton5Click);
    connect(mUi->RzToolButton6, &QToolButton::clicked, this, &QDialog::accept);
    connect(mUi->RzStringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { selectRow(row); });
    connect(mUi->RzStringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    EnterFocus::install(this);
    FormShow();
}

Tfmyhgl::~Tfmyhgl()
{
    delete mUi;
}

void Tfmyhgl::FormShow()
{
    setEntryState(false);
    refill();
    mUi->RzStringGrid1->setFocus();
}

void Tfmyhgl::listShow(const QList<Users::Record> &users)
{
    QTableWidget *grid = mUi->RzStringGrid1;
    grid->clear();
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("用户名"), QStringLiteral("密码")});
    grid->setRowCount(int(users.size()));
    for (int row = 0; row < users.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(QString::number(users[row].id)));
        grid->setItem(row, 1, new QTableWidgetItem(users[row].name));
        grid->setItem(row, 2, new QTableWidgetItem(kPasswordMask));
    }
    const int widths[] = {60, 131, 90};
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, widths[c]);
}

void Tfmyhgl::selectRow(int row)
{
    const QTableWidgetItem *id = row >= 0 ? mUi->RzStringGrid1->item(row, 0) : nullptr;
    if (id && !id->text().isEmpty()) {
        SelectedUserId = id->text().toInt();
        SelectedUserRow = row;
    } else {
        SelectedUserId = 0;
    }
}

void Tfmyhgl::setEntryState(bool entry)
{
    mUi->RzToolButton1->setEnabled(!entry);
    mUi->RzToolButton2->setEnabled(!entry);
    mUi->RzToolButton3->setEnabled(!entry);
    mUi->RzToolButton6->setEnabled(!entry);
    mUi->RzToolButton4->setEnabled(entry);
    mUi->RzToolButton5->setEnabled(entry);
}

void Tfmyhgl::openEditor(const QString &caption)
{
    setEntryState(true);
    mEditor = new Tfmzjyh(this, EditMode == u"1");
    mEditor->setWindowTitle(caption);
    // Closing the editor by its own close box leaves the entry as "放弃" does.
    connect(mEditor, &Tfmzjyh::closed, this, &Tfmyhgl::RzToolButton5Click);
    if (EditMode == u"1")
        mEditor->nameEdit()->setText(mUi->RzStringGrid1->item(SelectedUserRow, 1)->text());
    mEditor->move(frameGeometry().topRight() + QPoint(8, 0));
    mEditor->show();
    mEditor->nameEdit()->setFocus();
}

void Tfmyhgl::RzToolButton1Click()
{
    EditMode = QStringLiteral("0");
    openEditor(QStringLiteral("添加用户"));
}

void Tfmyhgl::RzToolButton2Click()
{
    if (SelectedUserId == 0)
        return;
    EditMode = QStringLiteral("1");
    openEditor(QStringLiteral("修改用户"));
}

void Tfmyhgl::RzToolButton3Click()
{
    if (SelectedUserId == 0)
        return;
    const QString name = mUi->RzStringGrid1->item(SelectedUserRow, 1)->text().trimmed();
    if (name == u"admin")
        return;
    if (Prompt::ask(QStringLiteral("确认删除？"), QStringLiteral("警告"), PromptService::Icon::Warning, this)) {
        QString error;
        const Users::Result result = Users::remove(SelectedUserId, &error);
        if (reportIfFailed(Users::asDbResult(result, error), QStringLiteral(" 数据删除错误"), this))
            Prompt::info(QStringLiteral(" 数据删除成功！"), QStringLiteral("提示"), this);
    }
    refill();
}

void Tfmyhgl::RzToolButton4Click()
{
    if (!mEditor)
        return;
    QLineEdit *name = mEditor->nameEdit();
    QLineEdit *password = mEditor->passwordEdit();
    QLineEdit *confirmation = mEditor->confirmationEdit();
    auto refuse = [this](const QString &text, QLineEdit *field) {
        Prompt::info(text, QStringLiteral("提示"), this);
        if (field)
            focusTo(field);
    };
    // A user without a name could not be told apart in the login, so a rename needs one too.
    if (name->text().trimmed().isEmpty())
        return refuse(QStringLiteral(" 用户名称不能为空，请重新输入 "), name);
    QString error;
    Users::Result result;
    if (EditMode == u"0") {
        if (password->text().trimmed().isEmpty())
            return refuse(QStringLiteral(" 用密码不能为空，请重新输入 "), password);
        if (confirmation->text().trimmed().isEmpty())
            return refuse(QStringLiteral(" 用确认密码不能为空，请重新输入 "), confirmation);
        if (password->text().trimmed() != confirmation->text().trimmed())
            return refuse(QStringLiteral(" 密码输入不一致，请重新输入 "), nullptr);
        // The login compares the password trimmed, so it is kept trimmed: a password typed
        // with blanks around it still lets its user in.
        result = Users::add(name->text(), password->text().trimmed(), &error);
    } else {
        result = Users::rename(SelectedUserId, name->text(), &error);
    }
    if (result == Users::Result::Duplicate)
        return refuse(QStringLiteral(" 用户名已存在，请重新输入 "), name);
    if (reportIfFailed(Users::asDbResult(result, error), QStringLiteral(" 数据存储错误"), this))
        Prompt::info(QStringLiteral(" 数据保存成功！"), QStringLiteral("提示"), this);
    refill();
    RzToolButton5Click();
}

void Tfmyhgl::RzToolButton5Click()
{
    if (mEditor) {
        Tfmzjyh *editor = mEditor;
        mEditor = nullptr;
        disconnect(editor, &Tfmzjyh::closed, this, nullptr);
        editor->close();
    }
    setEntryState(false);
}

void Tfmyhgl::refill()
{
    QList<Users::Record> users;
    reportIfFailed(Users::list(&users), QStringLiteral("读取用户失败"), this);
    listShow(users);
    // The rows now stand in new places: a row must be selected again before it is changed
    // or deleted, so no action lands on another user than the one shown. The cursor rests
    // on the first row without selecting it.
    SelectedUserId = 0;
    SelectedUserRow = -1;
    const QSignalBlocker quiet(mUi->RzStringGrid1);
    mUi->RzStringGrid1->setCurrentCell(mUi->RzStringGrid1->rowCount() > 0 ? 0 : -1, 0);
}

Tfmzjyh *Tfmyhgl::editor() const
{
    return mEditor;
}
