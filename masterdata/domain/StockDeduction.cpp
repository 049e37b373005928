/*
 * Keeps the stock deduction choice in two places: the TAVRO.AUTODEC flag in the settings file, and
 * the area-to-warehouse rows of 区域与库房 in the database. The three list readers fill the window's
 * pick lists. saveAnyWarehouse only turns the flag on. saveAssigned replaces one warehouse's rows,
 * then turns the flag off.
 */
#include "StockDeduction.h"

#include "Database.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

StockDeduction::StockDeduction(Database &db, TIniIo &ini) : m_db(db), m_ini(ini) { }

bool StockDeduction::fromAnyWarehouse() const
{
    return m_ini.ReadBool(Tavro::Section, Tavro::AutoDec);
}

QStringList StockDeduction::warehouses()
{
    QStringList out;
    QSqlQuery q = m_db.exec(u"select 库房名 from 库房 order by ID"_s);
    while (q.next())
        out << q.value(u"库房名"_s).toString();
    return out;
}

QStringList StockDeduction::areas()
{
    QStringList out;
    QSqlQuery q = m_db.exec(u"select 区域名 from 台位区域设置 order by ID"_s);
    while (q.next())
        out << q.value(u"区域名"_s).toString().trimmed();
    return out;
}

QStringList StockDeduction::areasOf(const QString &warehouse)
{
    QStringList out;
    // The name is trimmed here as in saveAssigned, so a warehouse picked with trailing blanks
    // still finds the rows saved under its trimmed name.
    QSqlQuery q = m_db.exec(u"select 区域 from 区域与库房 where 库房 = ?"_s, {warehouse.trimmed()});
    while (q.next())
        out << q.value(u"区域"_s).toString().trimmed();
    return out;
}

void StockDeduction::saveAnyWarehouse()
{
    m_ini.WriteBool(Tavro::Section, Tavro::AutoDec, true);
}

void StockDeduction::saveAssigned(const QString &warehouse, const QStringList &tickedAreas)
{
    const QString name = warehouse.trimmed();
    runCommand(m_db, [&](Transaction &tx) {
        // Deleting before inserting makes the stored set exactly the ticked one; an empty list
        // leaves the warehouse with no areas.
        m_db.write(u"delete from 区域与库房 where 库房 = ?"_s, {name});
        for (const QString &area : tickedAreas)
            m_db.write(u"insert into 区域与库房 (区域, 库房) values (?, ?)"_s, {area.trimmed(), name});
        tx.commit();
    });
    // The settings file is no part of the database: written once the rows are.
    m_ini.WriteBool(Tavro::Section, Tavro::AutoDec, false);
}

Prompter::Message StockDeduction::savedMessage()
{
    return Prompter::Message::info(u"数据保存成功！"_s);
}
