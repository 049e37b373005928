#pragma once

#include "Prompter.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Database;

// One of the three name lists that dishes are sorted and sold by: big categories, small categories
// and units. Dishes, voucher rights and kitchen printers store the names themselves, so a rename or
// a delete here leaves them as they are.
class DishNameList {
public:
    enum class Kind { BigCategory, SmallCategory, Unit };

    DishNameList(Database &db, Kind kind);

    Kind kind() const { return m_kind; }
    static QString table(Kind kind);
    static QString column(Kind kind);
    QString table() const { return table(m_kind); }
    QString column() const { return column(m_kind); }
    // The list in the order the rows were made.
    static QString listStatement(Kind kind);
    QStringList names();

    // The name as it is stored: the category lists trim it, units keep what was typed.
    static QString stored(Kind kind, const QString &typed);
    // The refusal of a name that cannot be saved; nothing when it can.
    static std::optional<Prompter::Message> check(Kind kind, const QString &typed);
    // Shown when a save repeats a name that exists.
    static Prompter::Message duplicateMessage(Kind kind);
    static Prompter::Message emptyModifyMessage();
    static Prompter::Message emptyDeleteMessage();

    // Shown when the row being renamed was deleted at another workstation.
    static Prompter::Message goneMessage(Kind kind);

    // Throw DbError; a repeated name fails as a unique violation.
    void add(const QString &typed);
    // False when the row is gone.
    bool rename(const QVariant &id, const QString &typed);
    void remove(const QVariant &id);

private:
    Database &m_db;
    Kind m_kind;
};
