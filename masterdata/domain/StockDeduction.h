#pragma once

#include "Prompter.h"

#include <QString>
#include <QStringList>

class Database;
class TIniIo;

// Where the stock deduction after checkout takes a sold dish's goods from: any warehouse
// (TAVRO.AUTODEC on), or the warehouse assigned to the dining area of the bill's table (区域与库房).
class StockDeduction {
public:
    StockDeduction(Database &db, TIniIo &ini);

    // TAVRO.AUTODEC, false when missing.
    bool fromAnyWarehouse() const;

    // Pick lists of the window, each in the order created; area names trimmed.
    QStringList warehouses();
    QStringList areas();
    // The areas assigned to a warehouse (trimmed name).
    QStringList areasOf(const QString &warehouse);

    // "随机库房扣除": the setting on; the assignments stay.
    void saveAnyWarehouse();
    // "指定库房扣除": the setting off, and the warehouse's assignments replaced by the ticked areas in
    // one transaction. The setting is written after the table, so a failed replacement leaves both
    // as they were.
    void saveAssigned(const QString &warehouse, const QStringList &tickedAreas);

    static Prompter::Message savedMessage();

private:
    Database &m_db;
    TIniIo &m_ini;
};
