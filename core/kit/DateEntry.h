#pragma once

#include "Clock.h"

#include <QDate>
#include <QString>

class QDateEdit;
class QTime;
class QTimeEdit;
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

// Time entries beside a date that may be left empty: an empty one shows its lowest time as a blank and
// reads as no time. Whatever the user does to an enabled empty entry (a key, the wheel, a click) makes it
// a time, so that the lowest time can still be entered.
namespace OptionalTimeEntry {

// Empty at first; `format` is how the time shows ("hh:mm:ss", "hh:mm").
QTimeEdit *create(const QString &objectName, QWidget *parent, const QString &format = QStringLiteral("hh:mm:ss"));
// The time entered; null when the entry is empty.
QTime timeOf(const QTimeEdit *entry);
// Sets `time`; a null time empties the entry.
void setTime(QTimeEdit *entry, const QTime &time);

} // namespace OptionalTimeEntry
