#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QTime>

#include <array>
#include <optional>
#include <vector>

class ConsumptionSlots;
class Database;

// The minimum-consumption rules (最低消费设置): the rule editor's checks, writes and messages, and
// the amount that checkout charges at a time of day. Refusals come back as values; nothing is shown
// here. Database failures throw DbError.
class MinimumConsumption {
public:
    static constexpr int SlotCount = 4; // A, B, C, D

    enum class Field { None, Name, Start, End, Amount };

    struct Refusal : FieldRefusal<Field> {
        int slot = -1; // 0..3 for A..D with Start, End and Amount
    };

    struct Slot {
        bool inForce = false; // a, b, c, d
        QString start; // a_b ...
        QString end; // a_e ...
        Money amount; // a_m ...
    };

    struct Rule {
        int id = 0;
        QString name;
        std::array<Slot, SlotCount> slots;
    };

    explicit MinimumConsumption(Database &db);

    // The editor's and the picker's list: no order, as the database returns the rows.
    static QString listSql();
    std::vector<Rule> rules();
    std::optional<Rule> find(int id);

    static std::optional<Refusal> checkSave(const QString &name, const ConsumptionSlots &slots);
    // Checks, then inserts the rule (`id` 0) or updates it. The flags and the eight times are
    // stored as the editor holds them, also for slots not in force; an empty amount is 0.
    std::optional<Refusal> save(int id, const QString &name, const ConsumptionSlots &slots);
    // Unlinks the rule's tables (最低消费, 类型, id), then deletes the rule, in one transaction.
    void remove(int id);

    // The amount charged at `now`: that of the last slot in force whose start lies strictly before
    // and whose end strictly after `now`; 0 when none does, when the rule is missing or `ruleId` is
    // 0 or less. Exact; checkout shows it with the mask "0".
    static Money amountAt(Database &db, int ruleId, const QTime &now);
    static Money amountAt(const Rule &rule, const QTime &now);
    // The same as checkout's label shows it (mask "0").
    static QString amountTextAt(Database &db, int ruleId, const QTime &now);

    static QString slotLetter(int slot); // "A" .. "D"

    static Prompter::Message savedMessage(); // "数据保存成功！"
    static Prompter::Message emptyModifyMessage(); // "修改" with no rules
    static Prompter::Message emptyDeleteMessage(); // "删除" with no rules
    static Prompter::Message deleteQuestion();

private:
    Database &m_db;
};
