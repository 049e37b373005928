/*
 * Deletes a bill's rows across its tables. parts lists each child table with its bill column and
 * the Kept member that may spare it, and Bills turns the chosen bills into a where clause per
 * table. remove deletes the child rows first and the 消费单 headers last, with the same bound values.
 */
#include "BillRecords.h"

#include "Database.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace BillRecords {

namespace {

const QString Header = u"消费单"_s;

struct Rows {
    QString table;
    QString billColumn; // the column holding the bill's 单号
    // A pointer to a bool member of Kept; null means no caller keeps this table.
    bool Kept::*keptBy = nullptr;
};

// The rows of a bill besides its header, each with the member of Kept that may spare it.
const std::vector<Rows> &parts()
{
    static const std::vector<Rows> p{
        {u"挂帐信息"_s, u"消费单号"_s, &Kept::creditRows},
        {u"消费菜品明细"_s, u"消费单号"_s},
        {u"消费菜品"_s, u"消费单号"_s},
        {u"加菜退菜零时表"_s, u"单号"_s, &Kept::scratchRows},
        {u"退菜记录"_s, u"所属单号"_s, &Kept::returnedDishes},
    };
    return p;
}

bool keeps(const Rows &part, Kept kept)
{
    return part.keptBy && kept.*part.keptBy;
}

} // namespace

Bills Bills::number(const QString &billNo)
{
    return Bills(Form::Number, {}, {keyText(billNo)});
}

Bills Bills::where(const QString &condition, const QVariantList &values)
{
    return Bills(Form::Condition, condition, values);
}

Bills Bills::every()
{
    return Bills(Form::Every, {}, {});
}

QString Bills::rowsOf(const QString &column) const
{
    switch (m_form) {
    case Form::Number:
        return u" where "_s + column + u" = ?"_s;
    case Form::Condition:
        // Child rows are matched through a subquery on 消费单, so they must be deleted before the
        // headers.
        return u" where "_s + column + u" in (select 消费单.单号 from 消费单 where "_s + m_condition + u")"_s;
    case Form::Every:
        // Every yields an empty clause, so the delete takes all rows of the table.
        break;
    }
    return {};
}

QString Bills::headers() const
{
    switch (m_form) {
    case Form::Number:
        return u" where 单号 = ?"_s;
    case Form::Condition:
        return u" where "_s + m_condition;
    case Form::Every:
        break;
    }
    return {};
}

QStringList tables(Kept kept)
{
    QStringList out;
    for (const Rows &part : parts())
        if (!keeps(part, kept))
            out << part.table;
    out << Header;
    return out;
}

int remove(Database &db, const Bills &bills, Kept kept)
{
    for (const Rows &part : parts())
        if (!keeps(part, kept))
            db.write(u"delete from "_s + part.table + bills.rowsOf(part.billColumn), bills.m_values);
    // Only the header delete's count is returned; the child deletes' counts are dropped.
    return db.write(u"delete from "_s + Header + bills.headers(), bills.m_values);
}

} // namespace BillRecords
