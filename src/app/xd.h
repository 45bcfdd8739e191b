#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include "app/core/pickquery.h"

#include <functional>
#include <optional>

class DataSet;
class QLineEdit;
class QTableView;
class Tfxd;

namespace Ui {
class Tfxd;
}


// What the pick list does after a mode's write-back.
enum class PickOutcome {
    Done,     // written: the dialog closes (accepted)
    Cancel,   // stopped with a message of its own: the dialog closes as "取消" does
    StayOpen, // stopped with a message of its own: the user may pick again
};

// One pick-list mode, supplied by the window that uses it. The dialog knows no caller: it
// reads the SQL and writes back only through these functions.
struct PickModeHandler {
    // The caller's PickSql, read once when the dialog loads.
    std::function<PickQuery()> sql;
    // Writes the chosen rows back into the caller. `rows` are rows of the dialog as shown
    // (sorted and filtered): the current row, or every shown row when "全选" is ticked, in
    // order. Read the values with dialog.value(row, "编号").
    std::function<PickOutcome(Tfxd &dialog, const QList<int> &rows)> writeBack;
    // Optional: a single click on a row shows it in the caller at once (the choice still
    // needs "确定").
    std::function<void(Tfxd &dialog, int row)> preview;
};

// The table of modes. A caller keeps the Registration as long as the mode may be used (a
// window keeps it as a member); destroying it removes the mode. When two registrations share a
// mode, the newer one serves it until it is removed.
namespace PickModes {

class Registration
{
public:
    Registration() = default;
    Registration(Registration &&other) noexcept : mId(std::exchange(other.mId, 0)) {}
    Registration &operator=(Registration &&other) noexcept;
    ~Registration();
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    friend Registration add(const QString &mode, PickModeHandler handler);
    explicit Registration(quint64 id) : mId(id) {}
    quint64 mId = 0;
};

// Modes are compared exactly ("JHks" is not "jhks").
[[nodiscard]] Registration add(const QString &mode, PickModeHandler handler);
std::optional<PickModeHandler> find(const QString &mode);

// The common mode of a lookup box: the picked row's 编号 (trimmed) goes into `id`, its 名称
// through `setName`; the rows are `*pickSql` as the caller last set it.
[[nodiscard]] Registration addIdAndName(const QString &mode, const PickQuery *pickSql, QLineEdit *id,
                                        std::function<void(const QString &)> setName);

} // namespace PickModes

// The pick list "选单": lists the rows of the caller's SELECT; the user picks one row (or, with
// "全选", all rows shown) and the mode's write-back puts them into the caller.
//
//   Tfxd xd(this);
//   xd.PickMode = QStringLiteral("ysjlks");
//   xd.showModal();
//
// Keys: Enter in the grid is "确定", Esc "取消"; a double-click is "确定" when the row's 名称 is
// not empty; a title click sorts. The filter group works on the listed rows and needs the
// columns 日期 and 单号.
class Tfxd : public QDialog
{
    Q_OBJECT
public:
    explicit Tfxd(QWidget *parent = nullptr);
    ~Tfxd() override;

    QString PickMode;

    // Optional controls, hidden unless the caller shows them before showModal().
    void showSelectAll();
    void showFilter(const QDate &from, const QDate &to);

    // Loads the mode's rows and shows the dialog modally (Modal::exec). A mode nobody
    // registered or SQL that fails shows the reason and returns Rejected at once.
    int showModal();
    bool load();

    DataSet *ADOQuery1() const { return mQuery; }
    QTableView *grid() const;
    int rowCount() const;
    int currentRow() const;
    QVariant value(int row, const QString &alias) const;
    QVariant currentValue(const QString &alias) const;
    bool selectAllTicked() const;
    // The rows "确定" hands to the write-back.
    QList<int> chosenRows() const;

    // "确定" and "取消".
    void RzBitBtn1Click();
    void RzBitBtn2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RzCheckBox2Click();
    void gridDoubleClick();
    void gridClick(int row);

    Ui::Tfxd *mUi;
    DataSet *mQuery;
};
