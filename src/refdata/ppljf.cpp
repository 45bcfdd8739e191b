/*
 * A dialog that clears members' points listed in a workbook. The button reads the chosen unit type
 * and cut-off date, asks for a file in the app's xls folder and checks the path. It then reads the
 * sheet and hands it to MemberPoints::clearFromSheet, which reports its steps back through
 * showStep. The outcome decides between a failure message, naming the sheet row when one is given,
 * and the success message.
 */
#include "refdata/ppljf.h"
#include "ui_ppljf.h"

#include "platform/core/apppaths.h"
#include "platform/core/sheetreader.h"
#include "platform/prompt.h"
#include "refdata/core/memberpoints.h"
#include "refdata/members.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The database-wait pointer for as long as the run lasts, whichever way it ends.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

Tfmpljf::Tfmpljf(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmpljf)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmpljf"));
    mUi->rtp->setDate(QDate::currentDate());
    mUi->RzComboBox1->addItems(MemberPoints::unitTypes());
    // No unit type is chosen at the start; a box left untouched passes an empty unit type to the
    // clearing.
    mUi->RzComboBox1->setCurrentIndex(-1);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmpljf::RzBitBtn1Click);
}

Tfmpljf::~Tfmpljf()
{
    delete mUi;
}

void Tfmpljf::showStep(const QString &text)
{
    mUi->rzsp1->setText(text);
    // repaint() draws the text at once. The run blocks the event loop until it ends, so a
    // scheduled update would show only afterwards.
    mUi->rzsp1->repaint();
}

void Tfmpljf::RzBitBtn1Click()
{
    const QString unitType = mUi->RzComboBox1->currentText().trimmed();
    const QString cutoff = mUi->rtp->date().toString(QStringLiteral("yyyy-MM-dd"));
    showStep(QStringLiteral("正在处理数据结构....."));
    const QString path = PromptService::instance().openFileName(this, QStringLiteral("打开"), AppPaths::folder(QStringLiteral("xls")),
                                                                QStringLiteral("*.*"));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).dir().exists()) {
        Members::plainMessage(QStringLiteral("目标路径不存在!"), this);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        Members::plainMessage(QStringLiteral("没有选择的文件!"), this);
        return;
    }

    MemberPoints::Outcome outcome;
    {
        // Scoped to this block, so the normal pointer is back before any message box opens.
        WaitCursor wait;
        showStep(QStringLiteral("正在导入数据....."));
        const SheetReader::Result sheet = SheetReader::read(path);
        if (!sheet.ok)
            outcome = MemberPoints::Outcome::failed(sheet.error);
        else
            outcome = MemberPoints::clearFromSheet(sheet.sheet, unitType, cutoff,
                                                   [this](const QString &step) { showStep(step); });
    }
    if (!outcome.done()) {
        qWarning("points clearing failed: %s", qPrintable(outcome.reason));
        // A figure the sheet holds wrongly is the user's to mend: say where it stands.
        const QString where = outcome.sheetRow > 0 ? QStringLiteral("\n第%1行 jf 不是数字").arg(outcome.sheetRow) : QString();
        Members::plainMessage(QStringLiteral("数据清理失败!") + where, this);
        return;
    }
    Members::plainMessage(QStringLiteral("数据清理成功!"), this);
}
