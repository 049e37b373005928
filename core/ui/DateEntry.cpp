/*
 * Builds calendar date edits shown as yyyy-MM-dd. An entry that may be empty gets 1900-01-01 as
 * its minimum and shows that date as a blank, and the other functions treat it as a null date.
 */
#include "DateEntry.h"

#include <QDateEdit>

using namespace Qt::StringLiterals;

namespace {
// The lowest date of an entry that may be empty stands for "no date".
const QDate NoDate(1900, 1, 1);
} // namespace

namespace DateEntry {

QDateEdit *create(const QString &objectName, QWidget *parent, bool mayBeEmpty)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(objectName);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    d->setCalendarPopup(true);
    if (mayBeEmpty) {
        d->setMinimumDate(NoDate);
        d->setSpecialValueText(u" "_s);
        d->setDate(NoDate);
    }
    return d;
}

QDate dateOf(const QDateEdit *entry)
{
    return isEmpty(entry) ? QDate() : entry->date();
}

void setDate(QDateEdit *entry, const QDate &day)
{
    entry->setDate(day.isValid() ? day : entry->minimumDate());
}

bool isEmpty(const QDateEdit *entry)
{
    // Without special text, as in an entry made with mayBeEmpty false, the minimum date counts as
    // a real date.
    return !entry->specialValueText().isEmpty() && entry->date() == entry->minimumDate();
}

} // namespace DateEntry
