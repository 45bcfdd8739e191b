/*
 * Runs the drug maintenance sheet on QualitySheetForm with the maintenance kind. The head holds a
 * location, a shelf (RzEdit1), a since date preset to thirty days back, a key-varieties box and a
 * day count. Enter on the shelf moves to the grid. Enter in the goods id column calls stockLookup,
 * which counts the due stock rows matching the head and the typed text. It then opens a Tfxd pick
 * list in mode "spyh" over PickSql, and the pick fills one line per chosen row. fmspyh points at
 * the live window and becomes null once the window is destroyed.
 */
#include "reports/pspyh.h"
#include "ui_pspyh.h"

#include "app/linegrid.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "document/qualitysheets.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

QPointer<Tfmspyh> fmspyh;

namespace {
// Date format for the since and sheet dates in the lookup filter.
const char *const kIso = "yyyy-MM-dd";
} // namespace

Tfmspyh::Tfmspyh(QWidget *parent) : QualitySheetForm(QualitySheets::maintenanceKind(), parent), mUi(new Ui::Tfmspyh)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmspyh"));
    mUi->RzDateTimePicker2->setDisplayFormat(QString::fromLatin1(kIso));
    // The since date defaults to thirty days before today, and entryStarted resets it to that.
    mUi->RzDateTimePicker2->setDate(QDate::currentDate().addDays(-30));
    connect(mUi->RzEdit1, &QLineEdit::returnPressed, this, [this] {
        mUi->RzStringGrid1->setFocus();
        // The cursor goes to column 1 of the current line.
        mUi->RzStringGrid1->setCell(lines()->CurrentRow, 1);
    });
    // Typing over a picked line's goods id starts the line anew: the stock row it named is no
    // longer the one the save would stamp.
    connect(mUi->RzStringGrid1, &LineGrid::cellTyped, this, [this](int row, int col) {
        // Only typing in the goods id column of a line that holds a stock id clears it. Everything
        // from Name to the last column is emptied.
        if (col != QualitySheets::GoodsId || lines()->text(row, QualitySheets::StockId).isEmpty())
            return;
        for (int c = QualitySheets::Name; c < kind().columnCount(); ++c)
            lines()->setText(row, c, QString());
    });
    connect(mUi->RzStringGrid1, &LineGrid::enterPressed, this, [this](int row, int col) {
        if (col == QualitySheets::GoodsId)
            stockLookup(row);
    });
    mPickMode = PickModes::add(QStringLiteral("spyh"), {[this] { return PickSql; }, [this](Tfxd &d, const QList<int> &rows) {
        // An empty choice leaves the grid untouched.
        if (rows.isEmpty())
            return PickOutcome::Done;
        const QStringList aliases{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
                                  QStringLiteral("产地"), QStringLiteral("单位"), QStringLiteral("数量"),
                                  QStringLiteral("入库日期"), QStringLiteral("进价"), QStringLiteral("批号"),
                                  QStringLiteral("效期"), QStringLiteral("库存编号"), QStringLiteral("供应商id")};
        int row = lines()->CurrentRow;
        // Every chosen row gets a grid row, however far below row 1 the pick started.
        lines()->ensureRows(row + int(rows.size()) - 1);
        for (int r : rows) {
            QVariantMap pick;
            for (const QString &a : aliases)
                pick.insert(a, d.value(r, a));
            QualitySheets::fillMaintenanceLine(*lines(), row++, pick);
        }
        if (d.selectAllTicked()) {
            mUi->RzStringGrid1->setCell(1, QualitySheets::QualityState);
            lines()->CurrentRow = row;
        } else {
            mUi->RzStringGrid1->setCell(lines()->CurrentRow, QualitySheets::QualityState);
        }
        return PickOutcome::Done;
    }, {}});
    setUpLocations();
    setAfterLocation(mUi->RzEdit1);
    keepInHead(QStringLiteral("F_hjh"), mUi->RzEdit1);
    keepInHead(QStringLiteral("F_scyhdate"), mUi->RzDateTimePicker2);
    setSelectionInputs({mUi->ComboBox2, mUi->RzEdit1, mUi->RzDateTimePicker2, mUi->RzCheckBox1, mUi->RzNumericEdit1});
    attach();
    fmspyh = this;
}

Tfmspyh::~Tfmspyh()
{
    delete mUi;
}

void Tfmspyh::stockLookup(int row)
{
    if (!session().isEntry() || (row > 1 && lines()->text(row - 1, QualitySheets::Name).trimmed().isEmpty()))
        return;
    // Set before the pick so that its callback starts filling at this line.
    lines()->CurrentRow = row;
    lines()->CurrentCol = QualitySheets::GoodsId;
    QualitySheets::MaintenanceFilter f;
    f.location = locationText();
    f.shelf = mUi->RzEdit1->text();
    f.since = mUi->RzDateTimePicker2->date().toString(QString::fromLatin1(kIso));
    f.sheetDate = mUi->RzDateTimePicker1->date().toString(QString::fromLatin1(kIso));
    f.keyVarieties = mUi->RzCheckBox1->isChecked();
    f.days = mUi->RzNumericEdit1->value();
    f.search = lines()->text(row, QualitySheets::GoodsId);
    int count = 0;
    // The count comes first, so an empty result prompts instead of opening an empty list.
    if (!reportIfFailed(QualitySheets::maintenanceCount(f, &count), QStringLiteral("读取库存失败"), this))
        return;
    if (count == 0) {
        Prompt::info(kind().noGoodsText, QStringLiteral("提示"), this);
        mUi->RzStringGrid1->setCell(row, QualitySheets::GoodsId);
        return;
    }
    // PickSql must be set before the modal Tfxd reads it through mode "spyh".
    PickSql = QualitySheets::maintenancePick(f);
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("spyh");
    xd.showSelectAll();
    xd.showModal();
}

void Tfmspyh::entryStarted()
{
    // A new entry clears the shelf and resets the since date before the base starts the sheet.
    mUi->RzEdit1->clear();
    mUi->RzDateTimePicker2->setDate(QDate::currentDate().addDays(-30));
    QualitySheetForm::entryStarted();
}
