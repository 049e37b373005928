#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QString>

#include <optional>
#include <vector>

class Database;

// The dining areas (台位区域设置) as the area editor keeps them: its checks, its writes and its
// messages. Refusals come back as values; nothing is shown here. Database failures throw DbError.
class AreaStore {
public:
    enum class Field { None, Name };

    using Refusal = FieldRefusal<Field>;

    struct Area {
        int id = 0;
        QString name;
        bool operator==(const Area &) const = default;
    };

    explicit AreaStore(Database &db);

    // The editor's list: no order, as the database returns the rows.
    static QString listSql();
    // Areas in the order they were created (board tabs, the batch entry's pick list).
    std::vector<Area> areas();

    // "保存" of a new area; the name is stored trimmed.
    std::optional<Refusal> add(const QString &name);
    // "保存" of an existing area. Refused while a table of the area is in use (TableUse), since the
    // area's tables and their bills keep the old name. An unchanged name is always accepted.
    std::optional<Refusal> rename(int id, const QString &name);

    // Whether "删除" may go ahead, asked before the question so that it is not asked in vain.
    std::optional<Refusal> checkRemove(int id);
    // Deletes the area's tables, then the area, in one transaction. Refused, with nothing deleted,
    // while one of its tables is in use. An area already gone is not an error.
    std::optional<Refusal> remove(int id);

    static Prompter::Message savedMessage(); // "操作完成！"
    static Prompter::Message emptyModifyMessage(); // "修改" on an empty list
    static Prompter::Message emptyDeleteMessage(); // "删除" on an empty list
    static Prompter::Message deleteQuestion();

private:
    Database &m_db;
};
