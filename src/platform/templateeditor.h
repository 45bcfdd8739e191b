#pragma once

#include "platform/reportprinter.h"
#include "platform/core/reporttemplate.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QTimer;

// The template designer: the template's HTML on the left, a live preview of it filled with the
// data being printed on the right; "保存" writes the text back to the template's file.
class TemplateEditor : public QDialog
{
    Q_OBJECT
public:
    TemplateEditor(const ReportTemplate &tpl, const ReportData &data, const ReportMarks &marks,
                   QWidget *parent = nullptr);
    ~TemplateEditor() override;

    // The last version of the text that rendered without errors.
    const ReportDocument &document() const { return mDocument; }

public Q_SLOTS:
    void refreshPreview();
    bool save();

protected:
    void done(int result) override;

private:
    ReportTemplate mTemplate;
    ReportData mData;
    ReportMarks mMarks;
    ReportDocument mDocument;
    QPlainTextEdit *mText;
    QPrintPreviewWidget *mPreview;
    QLabel *mMessage;
    QPrinter *mPrinter;
    QTimer *mDelay;
};
