#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The dining tables (台位信息) as the table editor and the batch entry keep them: their checks in
// their fixed order, the writes and the messages. Refusals come back as values; nothing is shown
// here. Database failures throw DbError.
class TableStore {
public:
    // Where the window puts the focus after a refusal.
    enum class Field { None, Name, Seats, Area, RuleName, Prefix, First, Last };

    using Refusal = FieldRefusal<Field>;

    // One table as stored.
    struct Table {
        int number = 0; // 编号
        QString name;
        int seats = 0;
        QString area; // 位置
        QString state;
        QString billNo;
        bool minimumConsumption = false;
        QString ruleName; // 类型
        int ruleId = 0; // id
    };

    // What the table editor holds when "保存" is pressed.
    struct Draft {
        int number = 0; // 0: a new table
        QString name; // 名称
        QString seats; // 座位数 as typed
        QString area; // 位置, from the area list
        bool minimumConsumption = false; // "启用最低消费设置"
        QString ruleName; // 类型, from the rule picker
        int ruleId = 0; // the picked rule's id (Label4)
    };

    // What the batch entry holds when "确定" is pressed.
    struct Batch {
        QString prefix;
        QString seats;
        QString area;
        QString first; // first number
        QString last; // last number
        bool minimumConsumption = false;
        QString ruleName;
        int ruleId = 0; // the picked rule's id (Label5)
    };

    // Most tables one batch adds.
    static constexpr int MaxBatch = 1000;

    explicit TableStore(Database &db);

    // The editor's list: no order, as the database returns the rows.
    static QString listSql();
    std::optional<Table> find(int number);

    static std::optional<Refusal> checkSave(const Draft &draft);
    // Checks (the area must be one that exists), then inserts (state "空闲") or updates the table. An
    // existing table's state and bill stay as they are; its name changes only while it is not in use
    // (TableUse), since its bill or reservation holds the name. Name and seats are stored trimmed; without the rule box
    // ticked the rule name is empty and the rule id 0.
    std::optional<Refusal> save(const Draft &draft);

    // Deletes a free table; an occupied or reserved one, or one that a reservation still names, is
    // refused. A table already gone is not an error.
    std::optional<Refusal> remove(int number);

    // The names a batch makes: the trimmed prefix followed by each number from first to last.
    static QStringList batchNames(const QString &prefix, int first, int last);
    // Checks; on success the numbers are in `first` and `last`.
    static std::optional<Refusal> checkBatch(const Batch &batch, int *first = nullptr, int *last = nullptr);
    // Adds every table of the batch, or none: a name that exists stops the batch before anything
    // stays written.
    std::optional<Refusal> addBatch(const Batch &batch);

    static Prompter::Message savedMessage(); // "操作完成！"
    static Prompter::Message batchAddedMessage(); // "添加成功！"
    static Prompter::Message emptyDeleteMessage(); // "删除" on an empty list

private:
    Database &m_db;
};
