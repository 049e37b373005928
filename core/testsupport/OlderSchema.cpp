/*
 * Builds the tables in the layout the start-up upgrade works from, inside one transaction. Each
 * current table that the upgrade did not add is copied without its upgrade columns. It also loses
 * the keys and indexes that name those columns or that the upgrade steps declare. It is then
 * created with the engine's own SQL. Helpers add an operator row in that layout and wipe every
 * table before a rebuild.
 */
#include "OlderSchema.h"

#include "Database.h"
#include "Schema.h"
#include "SchemaSql.h"
#include "SchemaUpgrade.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

void createOlderSchema(Database &db, const QStringList &dishExtras)
{
    // One transaction: the upgrade tests rebuild this layout for every statement they interrupt.
    Transaction tx(db);
    for (const TableDef &t : schemaTables()) {
        if (t.addedByUpgrade)
            continue;
        TableDef old = t;
        old.columns.clear();
        for (const ColumnDef &c : t.columns)
            if (!c.addedByUpgrade)
                old.columns.push_back(c);
        // A key or index that names any removed column cannot exist in the old layout, so it is
        // dropped.
        auto refersToDropped = [&](const QStringList &cols) {
            for (const QString &c : cols)
                if (!old.column(c))
                    return true;
            return false;
        };
        std::erase_if(old.uniques, refersToDropped);
        // Keys that the upgrade declares were not there either.
        for (const SchemaUpgrade::Step &step : SchemaUpgrade::steps()) {
            if (step.kind == SchemaUpgrade::Step::AddNumberKey && step.table == t.name)
                std::erase(old.uniques, QStringList{step.columns.front()});
            // The day's postings and the debts were only indexed.
            if ((step.kind == SchemaUpgrade::Step::MergeIntoKey || step.kind == SchemaUpgrade::Step::DropRepeatsIntoKey)
                && step.table == t.name) {
                // The key becomes a plain index on the same columns, so rows that repeat its
                // values can be stored.
                std::erase(old.uniques, step.columns);
                old.indexes.push_back(step.columns);
            }
        }
        std::erase_if(old.indexes, refersToDropped);
        // The reservations' due index came after databases were first written.
        if (t.name == u"预定台位"_s)
            std::erase(old.indexes, QStringList{u"是否过期"_s, u"是否撤消"_s, u"定用日期"_s});
        if (t.name == u"菜品"_s) {
            for (const QString &extra : dishExtras) {
                ColumnDef c;
                c.name = extra;
                // 简介 becomes a memo and 特价 becomes money; any other extra name, such as 是否特价,
                // becomes a boolean.
                c.kind = extra == u"简介"_s ? ColumnKind::Memo
                    : extra == u"特价"_s    ? ColumnKind::Money
                                            : ColumnKind::Boolean;
                old.columns.push_back(c);
            }
        }
        for (const QString &statement : createTableSql(db.engine(), old))
            db.exec(statement);
    }
    tx.commit();
}

void addOlderOperator(Database &db, const QString &number, const QString &name)
{
    // The values bind in order, so the account gets administrator true and checkout false.
    db.exec(u"insert into 管理员设置 (编号, 姓名, 密码, 系统管理, 结帐) values (?, ?, 'x', ?, ?)"_s,
            {number, name, true, false});
}

void dropAllTables(Database &db)
{
    if (db.engine() == Engine::PostgreSQL) {
        // CASCADE removes every object in the schema at once, and recreating the schema leaves it
        // empty.
        db.exec(u"DROP SCHEMA public CASCADE"_s);
        db.exec(u"CREATE SCHEMA public"_s);
    } else {
        for (const QString &t : db.tableNames())
            db.exec(u"DROP TABLE "_s + t);
    }
}
