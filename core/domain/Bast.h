#pragma once

#include "Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Clock;
class Prompter;

enum TDBObject { pAccess, pMSSQL };

// What a list view's hit test finds at a point. The list view is a window's control, which this
// library does not know: the window passes an adapter over it (ItemViewHitTest in the window library).
class ListViewHitTest {
public:
    enum class Part { Nothing, StateIcon, Elsewhere }; // no item; an item's check box; another part of an item
    virtual ~ListViewHitTest() = default;
    virtual Part partAt(int x, int y) const = 0;
};

// The SQL dialect helper: the few differences between the embedded file database (pAccess) and the
// shared server database (pMSSQL), new key values, the schema steps of the start-up upgrade, lists
// filled from a column and message boxes by kind.
//
// Identifiers passed here are the program's own table and column names; they are checked against the
// schema before they become part of a statement.
class TBast {
public:
    TBast(Database &connection, Prompter &prompter, const Clock &clock);

    Database &AdoConnection() const { return *m_db; }
    void setAdoConnection(Database &db) { m_db = &db; }
    TDBObject DBObject() const { return m_dbObject; }
    void setDBObject(TDBObject value) { m_dbObject = value; }

    QString StrDelim() const;
    QString DateDelim() const;
    QString SqlTrue() const;
    QString SqlFalse() const;
    QString SumOrZero(const QString &expression) const;

    // Last value of the key column in numeric order, plus one; "1" for an empty table; left-padded
    // with "0" to `width`.
    QString NextNumber(const QString &table, const QString &column, int width);
    // Today as yyyyMMdd followed by the day's next counter, padded to `width`.
    QString NextSerialNo(const QString &table, const QString &column, int width);

    // Schema steps; columns and tables come from the schema description.
    // Return how many columns or tables they added or dropped.
    int AddMissingColumns(const QString &table, const QStringList &columns);
    bool CreateTableIfMissing(const QString &table);
    int DropColumnsIfPresent(const QString &table, const QStringList &columns);

    // The column's values as trimmed text, in the order returned, followed by "编辑".
    QStringList LoadColumnValues(const QString &table, const QString &column);

    // Box captioned "系统提示" with an OK button; "infor", "warn", "error" choose the icon, anything
    // else is information.
    void ShowMessage(const QString &text, const QString &kind);

    // True when an item lies at (x, y) and the point is exactly on its check box, nothing else of it.
    static bool IsOnStateIcon(int x, int y, const ListViewHitTest &listView);

private:
    void checkIdentifiers(const QString &table, const QStringList &columns, bool mustBeDeclared) const;
    QString lastNumericValue(const QString &table, const QString &column, const QString &prefix);

    Database *m_db;
    Prompter *m_prompter;
    const Clock *m_clock;
    TDBObject m_dbObject = pAccess;
};

// The next number after `last` (a whole number in text), padded to `width`.
QString paddedNext(const QString &last, int width);
