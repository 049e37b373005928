#pragma once

#include "Clock.h"

#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

// Date entries shown as yyyy-MM-dd with a calendar. One that may be left empty shows its lowest date
// as a blank and reads it as no date. A date is typed as it is written, "2026-12-17" or "20261217";
// typing into an empty entry, or opening its calendar, starts from today.
namespace DateEntry {

QDateEdit *create(const QString &objectName, QWidget *parent, bool mayBeEmpty, const Clock &clock = Clock::system());
// For windows given their day rather than a clock.
QDateEdit *create(const QString &objectName, QWidget *parent, bool mayBeEmpty, const QDate &today);
// The date entered; null when the entry is empty.
QDate dateOf(const QDateEdit *entry);
// Sets `day`; a null date empties an entry that may be empty.
void setDate(QDateEdit *entry, const QDate &day);
bool isEmpty(const QDateEdit *entry);

} // namespace DateEntry
