/*
 * Adds three things to the document sheet: a storage-location combo box, head fields mirrored in
 * line and date edits, and selection inputs that are open only while a sheet is entered. headShown
 * copies the stored head into the boxes after a load, and headFilled copies them back before a
 * save under the same field keys, so each kept field round-trips. Every method that touches the
 * location box checks it for null first, so a form without ComboBox2 still works.
 */
#include "reports/qualitysheetform.h"

#include "document/documentlookups.h"
#include "document/qualitysheets.h"
#include "platform/dbfailure.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

void QualitySheetForm::setUpLocations()
{
    mLocation = findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    // A form without ComboBox2 keeps mLocation null and installs no event filter.
    if (!mLocation)
        return;
    QStringList names;
    // A failed read is reported, but the box is still filled with whatever the list holds
    // afterwards.
    reportIfFailed(DocumentLookups::storageLocations(&names), QStringLiteral("读取货位失败"), this);
    mLocation->addItems(names);
    mLocation->installEventFilter(this);
}

void QualitySheetForm::locationEntered()
{
    if (mAfterLocation)
        mAfterLocation->setFocus();
}

void QualitySheetForm::keepInHead(const QString &field, QLineEdit *box)
{
    mKeptTexts.append({field, box});
}

void QualitySheetForm::keepInHead(const QString &field, QDateEdit *box)
{
    mKeptDates.append({field, box});
}

void QualitySheetForm::headShown(const DocumentHead &head)
{
    if (mLocation)
        mLocation->setCurrentText(head.extra.value(QStringLiteral("F_storeloc")).toString().trimmed());
    for (const auto &[field, box] : std::as_const(mKeptTexts))
        box->setText(head.extra.value(field).toString());
    for (const auto &[field, box] : std::as_const(mKeptDates)) {
        // A stored value that does not parse as yyyy-MM-dd, an empty one included, gives an
        // invalid date and leaves the box's previous date in place.
        const QDate date = QDate::fromString(head.extra.value(field).toString(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            box->setDate(date);
    }
}

void QualitySheetForm::headFilled(DocumentHead &head) const
{
    // Stored as the box shows it, untrimmed, while headShown trims the stored value before showing
    // it.
    head.extra.insert(QStringLiteral("F_storeloc"), locationText());
    for (const auto &[field, box] : mKeptTexts)
        head.extra.insert(field, box->text());
    for (const auto &[field, box] : mKeptDates)
        head.extra.insert(field, box->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void QualitySheetForm::entryStarted()
{
    if (mLocation)
        mLocation->setFocus();
}

QString QualitySheetForm::locationText() const
{
    return mLocation ? mLocation->currentText() : QString();
}

void QualitySheetForm::stateChanged()
{
    // Line and spin boxes become read-only rather than disabled, so their values stay readable
    // outside entry; any other input, such as a combo box, is disabled instead.
    const bool open = session().isEntry();
    for (QWidget *w : mInputs) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!open);
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            s->setReadOnly(!open);
        else
            w->setEnabled(open);
    }
}

void QualitySheetForm::writableChanged(bool on)
{
    // The sheet is always dated the day it is entered.
    if (auto *date = findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1")))
        date->setEnabled(false);
    Q_UNUSED(on);
    stateChanged();
}

bool QualitySheetForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mLocation && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed here so the combo box does not handle them itself; the
        // focus moves through locationEntered, which a subclass may override.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            locationEntered();
            return true;
        }
    }
    return DocSheetForm::eventFilter(watched, event);
}
