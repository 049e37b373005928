#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class Database;

// The work shifts (班次设置) and the attendance rule of each (考勤设置): when work starts and ends,
// and after how many minutes a late arrival counts as absent. The clock-in program judges its punches
// by them; hotel keeps them.
class AttendanceRules {
public:
    static constexpr int ProposedLateLimit = 60; // minutes, what a new rule offers

    struct Rule {
        QString shift;
        QTime start; // 上班时间
        QTime end; // 下班时间
        int lateLimit = ProposedLateLimit; // 迟到时限, minutes
    };

    explicit AttendanceRules(Database &db);

    // The shifts as stored (the order of the table).
    QStringList shifts();
    // The rule of a shift (trimmed); none when it has none or its times cannot be read.
    std::optional<Rule> rule(const QString &shift);

    // Adds a shift; the refusal to show when its name is empty ("请您填写班次！").
    std::optional<Prompter::Message> addShift(const QString &name);
    // Deletes a shift (every row of that name); its rule stays. False when it was gone already.
    bool removeShift(const QString &name);

    enum class Field { None, Shift, LateLimit };
    using Refusal = FieldRefusal<Field>;
    // Replaces the rule of a shift: checked first (a shift chosen, shifts exist, the limit a whole
    // number not below 0), then the old rule and the new one in one command.
    std::optional<Refusal> saveRule(const QString &shift, const QTime &start, const QTime &end,
                                    const QString &lateLimit);

    static Prompter::Message savedMessage(); // "设置成功！"

    // "hh:mm:ss" as stored; an empty or unreadable text is no time.
    static QString timeText(const QTime &time);
    static QTime timeOf(const QString &text);

private:
    Database &m_db;
};
