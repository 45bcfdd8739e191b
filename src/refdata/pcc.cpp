/*
 * Lists the storage locations held by LocationStore in a grid, and runs add, change and delete
 * through a separate Tfmckbj panel that this window creates and owns. While the window is
 * browsing, 新增, 修改 and 删除 start an action. setBrowsing then swaps them for 保存 and 放弃 for as long
 * as a panel is open. EditKind is set before newPanel and tells both the panel and the save
 * whether the location is new or changed. SelectedLocation and SelectedRow follow the grid's
 * current cell, are checked again after each listShow, and are what 修改 and 删除 act on.
 */
#include "refdata/pcc.h"
#include "ui_pcc.h"

#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "platform/enterfocus.h"
#include "refdata/core/locationstore.h"
#include "refdata/pckbj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

// The window's messages are plain ones, without an icon.
void plainMessage(const QString &text, QWidget *parent)
{
    Prompt::plain(text, parent);
}

} // namespace

Tfmcc::Tfmcc(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmcc)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmcc"));
    EnterFocus::install(this);
    // The lambda keeps only the new row from currentCellChanged, so moving to another column of
    // the same row just records the same location again.
    connect(mUi->RzStringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row) { RzStringGrid1SelectCell(row); });
    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmcc::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmcc::RzToolButton2Click);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmcc::RzToolButton3Click);
    connect(mUi->RzToolButton4, &QToolButton::clicked, this, &Tfmcc::RzToolButton4Click);
    connect(mUi->RzToolButton5, &QToolButton::clicked, this, &Tfmcc::RzToolButton5Click);
    // 关闭 only rejects the dialog. A panel that is still open is a child of this window and goes
    // with it.
    connect(mUi->RzToolButton6, &QToolButton::clicked, this, &QDialog::reject);
    // At start no panel exists, so 保存 and 放弃 are disabled until 新增 or 修改 opens one.
    FormShow();
}

Tfmcc::~Tfmcc()
{
    delete mUi;
}

void Tfmcc::FormShow()
{
    mUi->RzToolButton4->setEnabled(false);
    mUi->RzToolButton5->setEnabled(false);
    listShow();
    mUi->RzStringGrid1->setFocus();
}

void Tfmcc::listShow()
{
    QTableWidget *grid = mUi->RzStringGrid1;
    // Without the blocker, clearing and refilling would emit currentCellChanged and clear
    // SelectedLocation through RzStringGrid1SelectCell. The selection is found again by name below
    // instead.
    const QSignalBlocker block(grid);
    // clear() also drops the header labels, so the columns and titles are set up again on every
    // call.
    grid->clear();
    grid->setRowCount(0);
    QString error;
    const QList<LocationStore::Location> locations = LocationStore().list(&error);
    // On a read error the grid stays empty, with no columns, and the previous selection fields are
    // left as they were.
    if (!error.isEmpty()) {
        qWarning("locations: %s", qPrintable(error));
        return;
    }
    const QStringList titles = {QStringLiteral("仓库名称"), QStringLiteral("仓库简称"), QStringLiteral("仓库类型"),
                                QStringLiteral("默认货位")};
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    // Pixel widths for the four columns, in the order of the titles above.
    const int widths[] = {60, 131, 90, 140};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    for (int row = 0; row < locations.size(); ++row) {
        const LocationStore::Location &l = locations.at(row);
        grid->insertRow(row);
        // The flag column shows the stored number: 0 marks the default location and 1 any other,
        // as written by 保存.
        const QStringList cells = {l.name, l.shortName, l.type, QString::number(l.flag)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }

    // Rows may have moved: the selection follows the selected location, or ends when it is gone.
    SelectedRow = -1;
    // The first row whose name matches is taken. When nothing is selected the loop does not run
    // and the selection stays empty.
    for (int r = 0; r < grid->rowCount() && !SelectedLocation.isEmpty(); ++r) {
        if (grid->item(r, 0)->text() == SelectedLocation) {
            SelectedRow = r;
            grid->setCurrentCell(r, 0);
            break;
        }
    }
    // When the location is gone, 修改 is disabled until another row is chosen.
    if (SelectedRow < 0) {
        SelectedLocation.clear();
        mUi->RzToolButton2->setEnabled(false);
    }
}

void Tfmcc::RzStringGrid1SelectCell(int row)
{
    // The row is -1 when the grid has no current cell. A row without a name item, or with an empty
    // name, also ends the selection.
    QTableWidgetItem *name = row >= 0 ? mUi->RzStringGrid1->item(row, 0) : nullptr;
    if (name && !name->text().isEmpty()) {
        SelectedLocation = name->text();
        SelectedRow = row;
        mUi->RzToolButton2->setEnabled(true);
    } else {
        SelectedLocation.clear();
        mUi->RzToolButton2->setEnabled(false);
    }
}

void Tfmcc::setBrowsing(bool browsing)
{
    mUi->RzToolButton1->setEnabled(browsing);
    mUi->RzToolButton2->setEnabled(browsing);
    mUi->RzToolButton3->setEnabled(browsing);
    mUi->RzToolButton6->setEnabled(browsing);
    mUi->RzToolButton4->setEnabled(!browsing);
    if (!browsing)
        mUi->RzToolButton5->setEnabled(true);
}

Tfmckbj *Tfmcc::newPanel()
{
    // Each 新增 and 修改 gets a panel of its own; the previous one is only hidden by 放弃.
    if (mPanel)
        mPanel->deleteLater();
    // The panel is parented to this window, so it is deleted with it at the latest. It reads
    // EditKind in its constructor, so EditKind has to be set before this call.
    mPanel = new Tfmckbj(EditKind, this);
    return mPanel;
}

void Tfmcc::RzToolButton1Click()
{
    // "0" makes the panel take the 仓库增加 caption and makes the save insert a new location.
    EditKind = QStringLiteral("0");
    setBrowsing(false);
    newPanel()->show();
}

void Tfmcc::RzToolButton2Click()
{
    // Guards against a click when nothing is selected, for example right after listShow lost the
    // location.
    if (SelectedLocation.isEmpty() || SelectedRow < 0)
        return;
    EditKind = QStringLiteral("1");
    setBrowsing(false);
    QTableWidget *grid = mUi->RzStringGrid1;
    // A row with a missing item gives empty text rather than a null dereference.
    auto cell = [&](int c) { return grid->item(SelectedRow, c) ? grid->item(SelectedRow, c)->text() : QString(); };
    Tfmckbj *panel = newPanel();
    // The flag text "0" becomes a checked default box. showLocation also locks the name and short
    // name.
    panel->showLocation(cell(0), cell(1), cell(2), cell(3) == u"0");
    panel->show();
}

void Tfmcc::RzToolButton3Click()
{
    if (SelectedLocation.isEmpty())
        return;
    // The trimmed name is used both for the stock check and for the removal.
    const QString name = SelectedLocation.trimmed();
    LocationStore store;
    bool holds = false;
    // A failed stock query stops the delete before the user is asked.
    if (!reportIfFailed(store.holdsStock(name, &holds), QStringLiteral("查询货位库存失败"), this))
        return;
    if (holds) {
        plainMessage(QStringLiteral("此货位有经营的商品,不能删除"), this);
        return;
    }
    // Only Yes deletes. No or closing the prompt leaves the location and only reloads the list.
    const bool yes = PromptService::instance().message(this, QStringLiteral("确认删除？"), QStringLiteral("警告"),
                                                       PromptService::Icon::Warning, PromptService::Buttons::YesNo)
                     == PromptService::Answer::Yes;
    if (yes) {
        const DbResult removed = store.remove(name);
        if (!removed)
            qWarning("location delete: %s", qPrintable(removed.reason));
        // A message is shown either way. The reason for a failure goes only to the log.
        plainMessage(removed ? QStringLiteral(" 数据删除成功！") : QStringLiteral(" 数据删除错误"), this);
    }
    // The list is reloaded whatever the answer. A location that was removed is no longer found, so
    // the selection ends and 修改 is disabled.
    listShow();
}

// The panel is a window of its own, and 保存 was pressed in this one: the panel is brought
// back to the front, or the caret would stay in the list.
void Tfmcc::caretTo(QLineEdit *edit)
{
    // The edit lives in the panel, which is a top-level dialog, so window() returns the panel
    // rather than this window.
    QWidget *panel = edit->window();
    panel->raise();
    panel->activateWindow();
    edit->setFocus();
}

void Tfmcc::RzToolButton4Click()
{
    // mPanel is a QPointer, so a panel already destroyed reads as null and 保存 does nothing.
    Tfmckbj *panel = mPanel;
    if (!panel)
        return;
    // Other windows look locations up by the trimmed name, so it is stored trimmed.
    const QString name = panel->nameEdit()->text().trimmed();
    if (name.isEmpty()) {
        plainMessage(QStringLiteral(" 仓库名称不能为空，请重新输入 "), this);
        caretTo(panel->nameEdit());
        return;
    }
    if (panel->shortNameEdit()->text().trimmed().isEmpty()) {
        plainMessage(QStringLiteral(" 仓库简码不能为空，请重新输入 "), this);
        caretTo(panel->shortNameEdit());
        return;
    }
    const bool isDefault = panel->defaultBox()->isChecked();
    // The checked box is stored as flag 0 and an unchecked one as 1. For example, ticking 默认零售货位
    // lists the location with 0 in the last column.
    const int flag = isDefault ? 0 : 1;
    const QString type = panel->typeBox()->currentText();

    // The second argument is true only for EditKind "0", so a new location is inserted and a
    // changed one is written over the listed one.
    const DbResult saved = LocationStore().save({name, panel->shortNameEdit()->text(), type, flag}, EditKind == u"0");
    if (!saved)
        qWarning("location save: %s", qPrintable(saved.reason));
    const bool ok = saved.ok;
    plainMessage(ok ? QStringLiteral(" 数据保存成功！") : QStringLiteral(" 数据存储错误"), this);
    if (!ok) {
        // The panel stays open with what was typed, so the user can correct it and save again.
        caretTo(panel->nameEdit());
        return;
    }
    // The list is reloaded while the panel is still open. 放弃 then closes the panel and turns the
    // browsing buttons back on.
    listShow();
    RzToolButton5Click();
}

void Tfmcc::RzToolButton5Click()
{
    // close() only hides the panel. It stays alive until the next newPanel or until this window is
    // destroyed.
    if (mPanel)
        mPanel->close();
    // Re-enables 新增, 修改, 删除 and 关闭 and disables 保存. 放弃 itself stays enabled, because setBrowsing
    // never turns it off.
    setBrowsing(true);
}

Tfmckbj *Tfmcc::editPanel() const
{
    return mPanel;
}
