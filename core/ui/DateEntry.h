#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

// Date entries shown as yyyy-MM-dd with a calendar. One that may be left empty shows its lowest date
// as a blank and reads it as no date.
namespace DateEntry {

QDateEdit *create(const QString &objectName, QWidget *parent, bool mayBeEmpty);
// The date entered; null when the entry is empty.
QDate dateOf(const QDateEdit *entry);
// Sets `day`; a null date empties an entry that may be empty.
void setDate(QDateEdit *entry, const QDate &day);
bool isEmpty(const QDateEdit *entry);

} // namespace DateEntry
