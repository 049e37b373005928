#include "TableUse.h"

#include "CommonTexts.h"

using namespace Qt::StringLiterals;

namespace TableUse {

QString condition(const QString &row)
{
    // Reservations hold the table's name as the board shows it, trimmed; compare both sides trimmed.
    // A reservation that became due but was not cancelled still waits for its guests.
    return u"(coalesce("_s + row
        + u".状态, '') in (?, ?) or exists (select 1 from 预定台位 r where r.是否撤消 = ? "
          u"and trim(r.台位编号) = trim("_s
        + row + u".名称)))"_s;
}

QVariantList values()
{
    return {TableStates::Occupied, TableStates::Reserved, QVariant(false)};
}

} // namespace TableUse
