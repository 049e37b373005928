/*
 * Packs rows as a JSON array of arrays and writes SQL that unpacks it as a derived table. append
 * converts each row by column type with jsonOf, and bound renders the array as compact JSON text
 * for the single placeholder. table builds the select for each engine: json_each on SQLite and
 * json_array_elements with ordinality on PostgreSQL. The columns are fixed at construction, so the
 * SQL text depends only on them.
 */
#include "BoundRows.h"

#include "Errors.h"

#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

BoundRows::BoundRows(std::vector<Column> columns) : m_columns(std::move(columns)) { }

namespace {

QJsonValue jsonOf(const QVariant &v, BoundRows::Type type)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (type) {
    case BoundRows::Text:
        // A null string travels as NULL, as the driver binds it.
        return v.toString().isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
    case BoundRows::Integer:
        return QJsonValue(v.toLongLong());
    case BoundRows::Real:
        return QJsonValue(v.toDouble());
    case BoundRows::Amount:
        // The exact decimal text (Money::toVariant), as a money value is bound everywhere else.
        return QJsonValue(v.toString());
    case BoundRows::Date:
        // An invalid date is sent as NULL rather than as empty text.
        return v.toDate().isValid() ? QJsonValue(v.toDate().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
    case BoundRows::Bool:
        return QJsonValue(v.toBool());
    }
    return QJsonValue(QJsonValue::Null);
}

QString sqliteColumn(int i, BoundRows::Type type)
{
    const QString value = u"value ->> "_s + QString::number(i);
    switch (type) {
    case BoundRows::Amount:
        // A bound text lands in a REAL column converted by the engine; the cast converts alike.
        return u"cast("_s + value + u" as real)"_s;
    case BoundRows::Bool:
        return u"cast("_s + value + u" as integer)"_s;
    default:
        return value;
    }
}

QString serverColumn(int i, BoundRows::Type type)
{
    // Indexed by the Type enum value, so its order must match the enum's, Text 0 to Bool 5.
    static const char *const types[] = {"text", "bigint", "double precision", "numeric", "date", "boolean"};
    return u"cast(value ->> "_s + QString::number(i) + u" as "_s + QLatin1StringView(types[type]) + u')';
}

} // namespace

void BoundRows::append(const QVariantList &values)
{
    // A length mismatch throws before anything is appended, leaving the rows unchanged.
    if (values.size() != qsizetype(m_columns.size()))
        throw AppError(u"BoundRows: %1 values for %2 columns"_s.arg(values.size()).arg(m_columns.size()));
    QJsonArray row;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        row.append(jsonOf(values.at(qsizetype(i)), m_columns[i].type));
    m_rows.append(row);
}

QString BoundRows::table(const Database &db, const QString &alias) const
{
    return table(db.engine(), alias);
}

QString BoundRows::table(Engine engine, const QString &alias) const
{
    const bool pg = engine == Engine::PostgreSQL;
    QString select = u"(select "_s;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        select += (pg ? serverColumn(int(i), m_columns[i].type) : sqliteColumn(int(i), m_columns[i].type)) + u" as "_s
            + m_columns[i].name + u", "_s;
    if (pg)
        select += u"ord - 1 as ord from json_array_elements(cast(? as json)) with ordinality as e(value, ord))"_s;
    else
        select += u"key as ord from json_each(?))"_s;
    return select + u' ' + alias;
}

QVariant BoundRows::bound() const
{
    return QVariant(QString::fromUtf8(QJsonDocument(m_rows).toJson(QJsonDocument::Compact)));
}
