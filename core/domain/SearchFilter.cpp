#include "SearchFilter.h"

#include "Errors.h"

using namespace Qt::StringLiterals;

QString SearchFilter::textProblem(const QString &text)
{
    // The server refuses a NUL in a text value, and an overlong one is no search anyone typed.
    if (text.contains(QChar(0)))
        return u"查询内容中含有无效的字符，请您重新输入！"_s;
    if (text.trimmed().size() > MaxTextLength)
        return u"查询内容太长，最多%1个字，请您重新输入！"_s.arg(MaxTextLength);
    return {};
}

QString SearchFilter::likeCondition(const QString &column)
{
    // The file database's like ignores the case of letters and the server's does not: upper() on both
    // sides makes them agree. The server also takes "\" as an escape unless told which one is.
    return u"upper("_s + column + u") like upper(?) escape '\\'"_s;
}

QString SearchFilter::containsPattern(const QString &text)
{
    if (const QString problem = textProblem(text); !problem.isEmpty())
        throw AppError(problem);
    QString t = text.trimmed();
    t.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return u'%' + t + u'%';
}

void SearchFilter::contains(const QString &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    m_parts << likeCondition(column);
    m_values << QVariant(containsPattern(text));
}

void SearchFilter::equals(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    if (const QString problem = textProblem(t); !problem.isEmpty())
        throw AppError(problem);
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
