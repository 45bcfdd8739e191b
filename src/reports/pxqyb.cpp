#include "reports/pxqyb.h"
#include "ui_pxqyb.h"

#include "app/core/services.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/qualitysheets.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QRegularExpressionValidator>

QPointer<Tfmxqyb> fmxqyb;

Tfmxqyb::Tfmxqyb(QWidget *parent)
    : QualitySheetForm(QualitySheets::nearExpiryKind(), parent), mUi(new Ui::Tfmxqyb)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmxqyb"));
    // Whole days, at most a hundred years ahead.
    mUi->RzEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
    connect(mUi->RzEdit1, &QLineEdit::returnPressed, this, &Tfmxqyb::select);
    setUpLocations();
    setAfterLocation(mUi->RzEdit1);
    keepInHead(QStringLiteral("F_days"), mUi->RzEdit1);
    setSelectionInputs({mUi->ComboBox2, mUi->RzEdit1});
    attach();
    fmxqyb = this;
}

Tfmxqyb::~Tfmxqyb()
{
    delete mUi;
}

void Tfmxqyb::select()
{
    // Nothing happens outside entry.
    if (!session().isEntry())
        return;
    if (mUi->RzEdit1->text().trimmed().isEmpty()) {
        Prompt::info(QStringLiteral("请输入近效期天数"), QStringLiteral("提示"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    // The grid is cleared before the read, so a failed read or an empty result leaves it empty.
    lines()->clear();
    QList<QualitySheets::StockLine> rows;
    const QString sheetDate = mUi->RzDateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The validator admits only digits, so toInt reads, for example, "90" as 90.
    if (!reportIfFailed(QualitySheets::nearExpiry(locationText(), sheetDate, mUi->RzEdit1->text().toInt(), &rows),
                        QStringLiteral("读取库存失败"), this))
        return;
    if (rows.isEmpty()) {
        Prompt::info(kind().noGoodsText, QStringLiteral("提示"), this);
        return;
    }
    // The server date is read once and shared by every line.
    const QString today = ServerDateText();
    lines()->ensureRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        QualitySheets::fillNearExpiryLine(*lines(), i + 1, rows[i], today);
    lines()->refreshTotal();
    mUi->RzStringGrid1->setFocus();
    mUi->RzStringGrid1->setCell(1, 1);
}
