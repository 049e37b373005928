#include "SearchFilter.h"

using namespace Qt::StringLiterals;

void SearchFilter::contains(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    m_parts << column + u" like ?"_s;
    m_values << QVariant(u'%' + t + u'%');
}

void SearchFilter::equals(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    m_parts << column + u" = ?"_s;
    m_values << QVariant(t);
}

void SearchFilter::between(const QString &column, const QVariant &from, const QVariant &to)
{
    if (!from.isValid() || from.isNull() || !to.isValid() || to.isNull())
        return;
    m_parts << column + u" >= ? and "_s + column + u" <= ?"_s;
    m_values << from << to;
}

void SearchFilter::dateRange(const QString &column, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return;
    m_parts << column + u" >= ? and "_s + column + u" <= ?"_s;
    m_values << QVariant(from) << QVariant(to);
}

void SearchFilter::add(const QString &condition, const QVariantList &values)
{
    m_parts << condition;
    m_values << values;
}

QString SearchFilter::statement(const QString &table, const QString &order) const
{
    QString sql = u"select * from "_s + table;
    if (!isEmpty())
        sql += u" where "_s + where();
    if (!order.isEmpty())
        sql += u" order by "_s + order;
    return sql;
}
