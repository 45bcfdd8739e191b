/*
 * Reads a saved retail ticket and prints it through the global print dialog fmdy with the Retail
 * templates; a failed read is reported and nothing is shown.
 */
#include "retail/receipt.h"

#include "app/pdy.h"
#include "app/core/services.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "retail/core/receiptdata.h"

void PrintRetailReceipt(QWidget *owner, const QString &proofNo, ReceiptCopy copy)
{
    RetailReceipt receipt;
    if (!reportIfFailed(ReadRetailReceipt(proofNo, &receipt), QStringLiteral("读取零售小票失败"), owner))
        return;
    fmdy = new Tfmdy(owner);
    fmdy->LoadTemplates(QStringLiteral("Retail"));
    fmdy->bindDataSet(receipt.rows);
    fmdy->ReprintMark = copy == ReceiptCopy::Reprint ? QStringLiteral("补") : QString();
    // The print mark is set only when the receipt has a flagged line.
    fmdy->PrintMark = receipt.hasFlaggedLine ? PrintMarkText(QStringLiteral("dybj")) : QString();
    Modal::exec(fmdy);
}
