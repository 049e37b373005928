#pragma once

#include "Bast.h"
#include "Database.h"
#include "DishStore.h"

#include <QString>
#include <QtGlobal>

// Seed dishes for the tests of the dish and set-meal stores and windows.
namespace DishTestSupport {

// Saves a dish (unit 份) through the store, as the editor does; a refusal ends the run, since the
// seed itself is wrong.
inline void saveDish(Database &db, TBast &bast, const QString &number, const QString &name, const QString &big,
                     const QString &small, const QString &price)
{
    DishStore::Draft d;
    d.number = number;
    d.fullName = name;
    d.unit = QStringLiteral("份");
    d.bigCategory = big;
    d.smallCategory = small;
    d.price = price;
    if (DishStore(db, bast).save(d))
        qFatal("dish refused");
}

} // namespace DishTestSupport
