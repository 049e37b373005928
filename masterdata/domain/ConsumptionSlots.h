#pragma once

#include "MinimumConsumption.h"

#include <QString>
#include <QStringList>

#include <array>

// The four slot lines of the rule editor as the operator sees them: each slot's tick, its start and
// end texts and its amount text, with the chaining of the slots. The window mirrors this state and
// sends every change of a pick list or amount through it.
//
// Chaining: when the end of A, B or C changes, the next slot follows. An end of "23:00:00" unticks
// the next slot; any other end ticks it and makes it run from that hour to "23:00:00", which in turn
// unticks the slot after it. Setting a text to the text it already has is no change.
class ConsumptionSlots {
public:
    static constexpr int Count = MinimumConsumption::SlotCount;

    struct Slot {
        bool inForce = false;
        QString start;
        QString end;
        QString amount;
        bool operator==(const Slot &) const = default;
    };

    // The 24 texts of every pick list, "00:00:00" to "23:00:00".
    static const QStringList &hours();
    static QString lastHour(); // "23:00:00"

    const Slot &slot(int i) const { return m_slots.at(std::size_t(i)); }
    const std::array<Slot, Count> &slots() const { return m_slots; }
    // A slot's start, end and amount take input only while it is ticked.
    bool acceptsInput(int i) const { return slot(i).inForce; }

    // "添加": A ticked from "00:00:00" to "23:00:00", B to D unticked, amounts empty; the times of
    // B to D stay as they were.
    void startNew();
    // "修改": the ticks from the rule, then the eight times in the order A start, A end, B start,
    // B end, ... each set as the operator would set it (so the chaining runs), and the amounts.
    void edit(const MinimumConsumption::Rule &rule);
    // "取消": the eight pick lists emptied.
    void cancel();

    void setStart(int i, const QString &text);
    void setEnd(int i, const QString &text);
    void setAmount(int i, const QString &text);

private:
    Slot &at(int i) { return m_slots.at(std::size_t(i)); }
    std::array<Slot, Count> m_slots;
};
