/*
 * Holds the editing state of Count minimum-consumption slots, each with an in-force flag, start
 * and end times, and an amount text. setEnd chains: an end before 23:00:00 opens the next slot
 * from that time to 23:00:00, and an end at 23:00:00 turns the next slot off. startNew, edit and
 * cancel reset the slots, load them from a rule, or clear them.
 */
#include "ConsumptionSlots.h"

using namespace Qt::StringLiterals;

namespace {

// An amount as its bound field shows it: no trailing zeros ("80", "12.5").
QString amountText(const Money &m)
{
    // Example: "12.50" becomes "12.5", and "80.00" loses its zeros and then its dot to become
    // "80".
    QString t = m.toSqlText();
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

} // namespace

const QStringList &ConsumptionSlots::hours()
{
    // Built once: "00:00:00" through "23:00:00", 24 entries.
    static const QStringList list = [] {
        QStringList l;
        for (int h = 0; h < 24; ++h)
            l << QString::number(h).rightJustified(2, u'0') + u":00:00"_s;
        return l;
    }();
    return list;
}

QString ConsumptionSlots::lastHour()
{
    return u"23:00:00"_s;
}

void ConsumptionSlots::startNew()
{
    for (int i = 0; i < Count; ++i) {
        // Only the first slot is in force, and every amount is empty.
        at(i).inForce = i == 0;
        at(i).amount.clear();
    }
    setStart(0, u"00:00:00"_s);
    setEnd(0, lastHour());
}

void ConsumptionSlots::edit(const MinimumConsumption::Rule &rule)
{
    for (int i = 0; i < Count; ++i)
        at(i).inForce = rule.slots.at(std::size_t(i)).inForce;
    for (int i = 0; i < Count; ++i) {
        setStart(i, rule.slots.at(std::size_t(i)).start);
        setEnd(i, rule.slots.at(std::size_t(i)).end);
    }
    for (int i = 0; i < Count; ++i)
        at(i).amount = amountText(rule.slots.at(std::size_t(i)).amount);
}

void ConsumptionSlots::cancel()
{
    // Amounts and in-force flags are left as they are.
    for (int i = 0; i < Count; ++i)
        setStart(i, QString());
    for (int i = 0; i < Count; ++i)
        setEnd(i, QString());
}

void ConsumptionSlots::setStart(int i, const QString &text)
{
    at(i).start = text;
}

void ConsumptionSlots::setEnd(int i, const QString &text)
{
    // An unchanged end returns at once, which also stops the chain.
    if (at(i).end == text)
        return;
    at(i).end = text;
    // The last slot has no successor to adjust.
    if (i + 1 >= Count)
        return;
    Slot &next = at(i + 1);
    if (text == lastHour()) {
        next.inForce = false;
        return;
    }
    // Example: setEnd(0, "14:00:00") puts slot 1 in force from 14:00:00 to 23:00:00. When slot 1's
    // end changes that way, slot 2 is turned off in turn.
    next.inForce = true;
    setStart(i + 1, text);
    setEnd(i + 1, lastHour());
}

void ConsumptionSlots::setAmount(int i, const QString &text)
{
    at(i).amount = text;
}
