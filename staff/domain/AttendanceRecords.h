#pragma once

#include "Prompter.h"
#include "Refusal.h"
#include "SearchFilter.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// The rows of 考勤表 as hotel's attendance list sees them: listed and searched, given leave rows,
// deleted one at a time, and counted per employee over the listed period. The counts are read in one
// snapshot and handed back to the window, which shows them; 考勤统计, a scratch table that every
// workstation shares, is refilled with them but never read back.
class AttendanceRecords {
public:
    static const QString Table; // 考勤表

    // Every row, by day and then in the order they were written.
    static QString listOrder();
    static QString listStatement();

    // The five items of the finder's status box, each the caption of the flag column it tests.
    static QStringList statuses(); // 正常, 迟到, 早退, 旷工, 请假
    // The flag column a status names; empty for any other text, which adds no condition.
    static QString statusColumn(const QString &status);

    // What the finder holds: the number and name contained, the shift contained, the day range (both
    // ends needed) and the status, in that order.
    struct Search {
        QString number;
        QString name;
        QString shift;
        QString status;
        QDate from;
        QDate to;
    };
    static SearchFilter searchFilter(const Search &search);

    explicit AttendanceRecords(Database &db);

    enum class Field { None, Employee, Shift, Date };
    using Refusal = FieldRefusal<Field>;
    // A leave row for the employee on the day: 请假 set, the shift trimmed, the times left empty. A
    // row the employee already has for that day stays; the leave is written beside it. The name and
    // sex are the employee's as stored now.
    std::optional<Refusal> addLeave(const QString &employeeNumber, const QString &shift, const QDate &day);

    // Deletes one row; false when it was gone already.
    bool remove(qint64 id);

    // A listed row as the count needs it, in the list's order.
    struct Listed {
        QString number; // 员工编号
        QString name; // 姓名
        QDate day; // 当班日期
    };
    struct Count {
        QString number;
        QString name;
        int onTime = 0; // 正常当班
        int late = 0; // 迟到次数
        int leftEarly = 0; // 早退次数
        int absent = 0; // 旷工次数
        int leave = 0; // 请假次数
        bool operator==(const Count &) const = default;
    };
    struct Counts {
        QDate periodStart; // the first listed row's day
        QDate periodEnd; // the last listed row's day
        std::vector<Count> rows; // one per listed employee, by number
    };
    // Counts each listed employee's rows over the whole of 考勤表 from the first to the last listed
    // day: read in one statement in a read snapshot, then written to 考勤统计 as one command.
    // Nothing for an empty list. Throws DbError; a count that failed is never given as zero.
    Counts count(const std::vector<Listed> &listed);

    static Prompter::Message emptyDeleteMessage(); // "没有可以删除的数据！"
    static Prompter::Message deleteQuestion(); // "您确信要删除此数据！", Yes/No, No the default
    static Prompter::Message goneMessage(); // the row was deleted by another workstation
    static Prompter::Message emptyPrintMessage(); // "数据为空,没有可以打印的项目!"

private:
    Database &m_db;
};
