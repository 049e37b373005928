/*
 * Builds date and time entries that can stand for no value: an entry is empty when it shows its
 * one-space special text at its lowest date or time. DateBox adds the typing rules. Its first
 * digit, step or calendar opening starts an empty entry from today, and a separator typed right
 * after a part filled itself is swallowed. The time entries get an EmptyTimeFilter, which drops
 * the blank once the user touches them.
 */
#include "DateEntry.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimeEdit>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The lowest date of an entry that may be empty stands for "no date".
const QDate NoDate(1900, 1, 1);

class DateBox : public QDateEdit {
public:
    // Today is a callable, so an entry made from a clock asks for the day each time it needs one
    // instead of fixing it at creation.
    DateBox(std::function<QDate()> today, QWidget *parent) : QDateEdit(parent), m_today(std::move(today))
    {
        setDisplayFormat(u"yyyy-MM-dd"_s);
        setCalendarPopup(true);
        // Watching the calendar's show opens an empty entry's calendar at today.
        calendarWidget()->installEventFilter(this);
    }

    void stepBy(int steps) override
    {
        // An arrow or wheel step on an empty entry lands on today with the year selected, instead
        // of stepping from 1900-01-01.
        if (DateEntry::isEmpty(this)) {
            startFromToday();
            return;
        }
        QDateEdit::stepBy(steps);
    }

protected:
    StepEnabled stepEnabled() const override
    {
        // At its lowest date an empty entry could only go up; either way it starts from today.
        if (DateEntry::isEmpty(this))
            return StepUpEnabled | StepDownEnabled;
        return QDateEdit::stepEnabled();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool digit = typed.size() == 1 && typed.front().isDigit();
        const bool separator = typed.size() == 1 && u"-/."_s.contains(typed.front());
        if (digit && DateEntry::isEmpty(this))
            startFromToday();
        if (separator) {
            // A full year or month moves on by itself; the separator typed after it is the one already
            // shown, not a request to skip the next part.
            const bool skip = m_movedOn;
            m_movedOn = false;
            if (skip) {
                event->accept();
                return;
            }
            // Any of '-', '/' or '.' is passed on as '-', the separator of the yyyy-MM-dd display,
            // so all three move to the next part the same way.
            QKeyEvent dash(event->type(), Qt::Key_Minus, event->modifiers(), u"-"_s);
            QDateEdit::keyPressEvent(&dash);
            return;
        }
        const Section before = currentSection();
        QDateEdit::keyPressEvent(event);
        // Records whether this digit completed a part and moved on. For example, typing "2026"
        // moves from year to month, so a '-' typed next is swallowed instead of skipping the
        // month.
        m_movedOn = digit && currentSection() != before;
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        // Leaving the entry forgets the pending move, so a separator typed after coming back is
        // handled normally.
        m_movedOn = false;
        QDateEdit::focusOutEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == calendarWidget() && DateEntry::isEmpty(this)) {
            // Shown, not chosen: the entry stays empty unless a day is picked.
            QCalendarWidget *calendar = calendarWidget();
            // Blocking the calendar's signals keeps this selection from reaching the entry as a
            // pick.
            const QSignalBlocker quiet(calendar);
            const QDate today = m_today();
            calendar->setSelectedDate(today);
            calendar->setCurrentPage(today.year(), today.month());
        }
        return QDateEdit::eventFilter(watched, event);
    }

private:
    void startFromToday()
    {
        setDate(m_today());
        // With the year selected, the digit being typed replaces today's year directly.
        setSelectedSection(YearSection);
    }

    std::function<QDate()> m_today;
    bool m_movedOn = false;
};

QDateEdit *make(const QString &objectName, QWidget *parent, bool mayBeEmpty, std::function<QDate()> today)
{
    auto *d = new DateBox(std::move(today), parent);
    d->setObjectName(objectName);
    if (mayBeEmpty) {
        // 1900-01-01 becomes both the lowest date and the value, and the one-space special text
        // makes it show as a blank; isEmpty tests exactly this pair.
        d->setMinimumDate(NoDate);
        d->setSpecialValueText(u" "_s);
        d->setDate(NoDate);
    }
    return d;
}

// A disabled entry stays as it is: its events still reach the filter.
class EmptyTimeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::Wheel || t == QEvent::MouseButtonPress) {
            auto *entry = qobject_cast<QTimeEdit *>(watched);
            // Only an enabled entry that still shows the blank is changed. Returning false lets
            // the key, wheel or click go on to the entry as usual.
            if (entry && entry->isEnabled() && !entry->specialValueText().isEmpty())
                entry->setSpecialValueText(QString());
        }
        return false;
    }
};
} // namespace

namespace DateEntry {

QDateEdit *create(const QString &objectName, QWidget *parent, bool mayBeEmpty, const Clock &clock)
{
    // The clock is captured by reference and read whenever today is needed, so it must outlive the
    // entry.
    return make(objectName, parent, mayBeEmpty, [&clock] { return clock.today(); });
}

QDateEdit *create(const QString &objectName, QWidget *parent, bool mayBeEmpty, const QDate &today)
{
    // An invalid day falls back to the overload that uses the default clock.
    if (!today.isValid())
        return create(objectName, parent, mayBeEmpty);
    return make(objectName, parent, mayBeEmpty, [today] { return today; });
}

QDate dateOf(const QDateEdit *entry)
{
    return isEmpty(entry) ? QDate() : entry->date();
}

void setDate(QDateEdit *entry, const QDate &day)
{
    // A null day sets the lowest date, which reads back as empty only for an entry made with
    // mayBeEmpty.
    entry->setDate(day.isValid() ? day : entry->minimumDate());
}

bool isEmpty(const QDateEdit *entry)
{
    // Both conditions are needed: an entry that may not be empty has no special text, so its
    // lowest date still counts as a date.
    return !entry->specialValueText().isEmpty() && entry->date() == entry->minimumDate();
}

} // namespace DateEntry

namespace OptionalTimeEntry {

QTimeEdit *create(const QString &objectName, QWidget *parent, const QString &format)
{
    auto *e = new QTimeEdit(parent);
    e->setObjectName(objectName);
    e->setDisplayFormat(format);
    e->installEventFilter(new EmptyTimeFilter(e));
    setTime(e, QTime());
    return e;
}

QTime timeOf(const QTimeEdit *entry)
{
    // This follows the same rule as DateEntry::isEmpty. Once the filter has cleared the blank, the
    // lowest time reads as a real time.
    if (!entry->specialValueText().isEmpty() && entry->time() == entry->minimumTime())
        return {};
    return entry->time();
}

void setTime(QTimeEdit *entry, const QTime &time)
{
    // The blank is dropped before the time is set, so a valid time equal to the lowest time does
    // not read back as empty.
    if (time.isValid()) {
        entry->setSpecialValueText(QString());
        entry->setTime(time);
    } else {
        entry->setSpecialValueText(u" "_s);
        entry->setTime(entry->minimumTime());
    }
}

} // namespace OptionalTimeEntry
