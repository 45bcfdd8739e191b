/*
 * Runs the template designer: a plain-text editor holding the template source beside a print
 * preview that draws mDocument on a high-resolution printer the dialog owns. Each edit restarts a
 * 400 ms single-shot timer, and its timeout calls refreshPreview(). Only text that builds replaces
 * mDocument and the printer's page layout. save() writes the text to the template's file, and
 * done() offers to save a modified text before any close.
 */
#include "platform/templateeditor.h"

#include "platform/prompt.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

TemplateEditor::TemplateEditor(const ReportTemplate &tpl, const ReportData &data, const ReportMarks &marks,
                               QWidget *parent)
    : QDialog(parent), mTemplate(tpl), mData(data), mMarks(marks), mPrinter(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("TemplateEditor"));
    setWindowTitle(QStringLiteral("模版设计 - %1").arg(tpl.name()));

    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("TemplateText"));
    mText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mText->setPlainText(tpl.text());
    // Loading the template's own text is not an edit: clearing the flag keeps done() from asking
    // to save an untouched template.
    mText->document()->setModified(false);

    mPreview = new QPrintPreviewWidget(mPrinter, this);
    mPreview->setObjectName(QStringLiteral("TemplatePreview"));
    // The preview asks for a repaint on zoom, on page change and on updatePreview(), and each
    // repaint draws the current mDocument, the last text that built.
    connect(mPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { mDocument.paint(p, this); });

    auto *splitter = new QSplitter(this);
    splitter->addWidget(mText);
    splitter->addWidget(mPreview);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    mMessage = new QLabel(QDir::toNativeSeparators(tpl.path()), this);
    mMessage->setObjectName(QStringLiteral("TemplateMessage"));
    mMessage->setWordWrap(true);

    auto *saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("SaveButton"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    connect(saveButton, &QPushButton::clicked, this, &TemplateEditor::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mMessage, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Typing is not held up by a re-layout per key: the preview follows after a short pause.
    mDelay = new QTimer(this);
    mDelay->setSingleShot(true);
    mDelay->setInterval(400);
    connect(mDelay, &QTimer::timeout, this, &TemplateEditor::refreshPreview);
    // textChanged fires on every keystroke and restarts the timer, so the preview rebuilds only
    // after 400 ms without typing.
    connect(mText, &QPlainTextEdit::textChanged, mDelay, qOverload<>(&QTimer::start));

    resize(1100, 750);
    refreshPreview();
}

TemplateEditor::~TemplateEditor()
{
    delete mPrinter;
}

void TemplateEditor::refreshPreview()
{
    // The timer is stopped so that a direct call does not leave a pending timeout that rebuilds
    // the same text again.
    mDelay->stop();
    QString error;
    ReportDocument doc;
    if (!ReportDocument::build(mText->toPlainText(), mData, mMarks, &doc, &error)) {
        // The preview keeps the last good version while the text is being mended.
        mMessage->setText(error);
        mMessage->setStyleSheet(QStringLiteral("color: #b00000"));
        return;
    }
    mMessage->setText(QDir::toNativeSeparators(mTemplate.path()));
    mMessage->setStyleSheet(QString());
    mDocument = doc;
    // The template's page size and margins go on the printer before updatePreview(), so the
    // repaint uses them.
    mDocument.applyPageLayout(mPrinter);
    mPreview->updatePreview();
}

bool TemplateEditor::save()
{
    mTemplate.setText(mText->toPlainText());
    QString error;
    if (!mTemplate.save(&error)) {
        Prompt::error(error, QStringLiteral("错误"), this);
        return false;
    }
    mText->document()->setModified(false);
    return true;
}

void TemplateEditor::done(int result)
{
    // Every way of closing ends here. Answering no closes without saving, and a save that fails
    // returns before QDialog::done(), so the dialog and its text stay open.
    if (mText->document()->isModified() && Prompt::ask(QStringLiteral("模版已修改，要保存吗?"), QStringLiteral("提示"),
                                                        PromptService::Icon::Question, this)) {
        if (!save())
            return;
    }
    QDialog::done(result);
}
