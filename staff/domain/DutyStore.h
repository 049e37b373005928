#pragma once

#include "Prompter.h"

#include <QString>

#include <optional>
#include <vector>

class Database;

// The duties of 职务设置 that the employee editor offers after the three fixed ones. A duty is
// unique; deleting or renaming one changes no employee (they keep the duty's old name).
class DutyStore {
public:
    struct Duty {
        qint64 id = 0;
        QString name;
        bool operator==(const Duty &) const = default;
    };

    enum class SaveResult { Saved, Duplicate, Gone };

    explicit DutyStore(Database &db);

    // In the order they were created.
    std::vector<Duty> list();

    static std::optional<Prompter::Message> checkSave(const QString &text);
    // The duty is stored trimmed, as the employee editor writes it into 员工信息.类型.
    SaveResult add(const QString &name);
    SaveResult rename(qint64 id, const QString &name);
    bool remove(qint64 id);

    static Prompter::Message duplicateMessage();
    static Prompter::Message deleteEmptyMessage();

private:
    Database &m_db;
};
