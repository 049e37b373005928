#include "Bast.h"

#include "Clock.h"
#include "Prompter.h"
#include "Schema.h"
#include "SchemaSql.h"
#include "Transaction.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

TBast::TBast(Database &connection, Prompter &prompter, const Clock &clock)
    : m_db(&connection), m_prompter(&prompter), m_clock(&clock)
{
}

// Both engines take standard literals: a string or a date is quoted with "'".
QString TBast::StrDelim() const
{
    return u"'"_s;
}
QString TBast::DateDelim() const
{
    return u"'"_s;
}

QString TBast::SqlTrue() const
{
    return m_dbObject == pAccess ? u"1"_s : u"true"_s;
}

QString TBast::SqlFalse() const
{
    return m_dbObject == pAccess ? u"0"_s : u"false"_s;
}

QString TBast::SumOrZero(const QString &expression) const
{
    return u"coalesce(sum("_s + expression.trimmed() + u"),0)"_s;
}

void TBast::checkIdentifiers(const QString &table, const QStringList &columns, bool mustBeDeclared) const
{
    static const QRegularExpression plain(u"^[\\p{L}\\p{N}_]+$"_s);
    auto bad = [](const QString &name) { return !plain.match(name).hasMatch(); };
    const TableDef *def = schemaTable(table);
    if (bad(table) || (mustBeDeclared && !def))
        throw DbError(u"数据库操作失败：未知的表 "_s + table, u"unknown table"_s, QString());
    for (const QString &c : columns)
        if (bad(c) || (mustBeDeclared && !def->column(c)))
            throw DbError(u"数据库操作失败：未知的列 "_s + table + u'.' + c, u"unknown column"_s, QString());
}

QString paddedNext(const QString &last, int width)
{
    QString digits = last.trimmed();
    // Whole numbers of any length: add one in decimal text, so "99999999999999999999" still counts up.
    static const QRegularExpression number(u"^[0-9]+$"_s);
    if (!number.match(digits).hasMatch())
        throw DbError(u"最后一个编号“"_s + last.trimmed() + u"”不是数字，无法生成新的编号！"_s, u"not a number"_s,
                      QString());
    QString next = digits;
    int i = int(next.size()) - 1;
    for (; i >= 0; --i) {
        if (next[i] == u'9') {
            next[i] = u'0';
        } else {
            next[i] = QChar(next[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        next.prepend(u'1');
    // Leading zeros come from the padding only; strip them before padding again.
    while (next.size() > 1 && next.front() == u'0')
        next.remove(0, 1);
    return next.rightJustified(width, u'0');
}

// The greatest value in numeric order: longer digit strings (without their padding zeros) are larger.
QString TBast::lastNumericValue(const QString &table, const QString &column, const QString &prefix)
{
    const TableDef *def = schemaTable(table);
    const ColumnDef *col = def ? def->column(column) : nullptr;
    const bool isText = !col || col->kind == ColumnKind::Text || col->kind == ColumnKind::Memo;
    QString sql;
    QVariantList values;
    if (!isText) {
        sql = u"select "_s + column + u" from "_s + table + u" where "_s + column + u" is not null order by "_s + column
            + u" desc limit 1"_s;
    } else {
        const QString stripped = u"ltrim("_s + column + u", '0')"_s;
        // Nulls would sort first on the server and last on the file database: leave them out.
        sql = u"select "_s + column + u" from "_s + table + u" where "_s + column + u" is not null"_s;
        static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
        if (digits.match(prefix).hasMatch()) {
            // The values that start with a run of digits lie between it and the next number of its
            // length: a range on the column, which its index answers without reading the rest of
            // the table (a like pattern would read every row on both engines).
            const QString upper = QString::number(prefix.toLongLong() + 1).rightJustified(prefix.size(), u'0');
            if (upper.size() == prefix.size()) {
                sql += u" and "_s + column + u" >= ? and "_s + column + u" < ?"_s;
                values << QVariant(prefix) << QVariant(upper);
            }
            sql += u" and substr("_s + column + u", 1, "_s + QString::number(prefix.size()) + u") = ?"_s;
            values << QVariant(prefix);
        } else if (!prefix.isEmpty()) {
            sql += u" and "_s + column + u" like ? escape '\\'"_s;
            QString pattern = prefix;
            pattern.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
            values << QVariant(pattern + u'%');
        }
        sql += u" order by length("_s + stripped + u") desc, "_s + stripped + u" desc limit 1"_s;
    }
    const QVariant v = m_db->scalar(sql, values);
    return v.isValid() ? v.toString() : QString();
}

QString TBast::NextNumber(const QString &table, const QString &column, int width)
{
    checkIdentifiers(table, {column}, false);
    QString last;
    try {
        last = lastNumericValue(table, column, QString());
    } catch (const DbError &e) {
        // Inside a command the transaction is lost with the read: the command fails, or runs again
        // when it lost to another workstation, instead of going on with a made-up number.
        if (m_db->transactionDepth() > 0 || isSerializationFailure(e))
            throw;
        m_prompter->error(
            u"系统提示"_s,
            u"SQL内容:"_s + QString(u"select "_s + column + u" from "_s + table + u" order by "_s + column).trimmed()
                + u"参数有误！"_s);
        last.clear();
    }
    if (last.trimmed().isEmpty())
        return QString(u"1"_s).rightJustified(width, u'0');
    return paddedNext(last, width);
}

QString TBast::NextSerialNo(const QString &table, const QString &column, int width)
{
    checkIdentifiers(table, {column}, false);
    const QString day = m_clock->today().toString(u"yyyyMMdd"_s);
    const QString last = lastNumericValue(table, column, day);
    QString counter = u"1"_s;
    if (!last.isEmpty()) {
        const QString tail = last.mid(8).trimmed();
        counter = paddedNext(tail.isEmpty() ? u"0"_s : tail, 1);
    }
    return QString(day + counter.rightJustified(width, u'0')).trimmed();
}

int TBast::AddMissingColumns(const QString &table, const QStringList &columns)
{
    checkIdentifiers(table, columns, true);
    const TableDef *def = schemaTable(table);
    const QStringList present = m_db->columnNames(table);
    int added = 0;
    for (const QString &name : columns) {
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        m_db->exec(u"ALTER TABLE "_s + table + u" ADD "_s + name + u' '
                   + columnTypeSql(m_db->engine(), *def->column(name)));
        ++added;
    }
    return added;
}

bool TBast::CreateTableIfMissing(const QString &table)
{
    checkIdentifiers(table, {}, true);
    if (m_db->hasTable(table))
        return false;
    for (const QString &statement : createTableSql(m_db->engine(), *schemaTable(table)))
        m_db->exec(statement);
    return true;
}

int TBast::DropColumnsIfPresent(const QString &table, const QStringList &columns)
{
    checkIdentifiers(table, columns, false);
    const QStringList present = m_db->columnNames(table);
    int dropped = 0;
    for (const QString &name : columns) {
        // Never the first column: that is the table's key.
        const qsizetype at = present.indexOf(name);
        if (at <= 0)
            continue;
        m_db->exec(u"ALTER TABLE "_s + table + u" DROP COLUMN "_s + name);
        ++dropped;
    }
    return dropped;
}

QStringList TBast::LoadColumnValues(const QString &table, const QString &column)
{
    if (!m_db->isOpen()) {
        m_prompter->error(u"系统提示"_s, u"没有找到数据源！"_s);
        return {};
    }
    checkIdentifiers(table, {column}, false);
    QStringList list;
    QSqlQuery q = m_db->exec(u"select "_s + column + u" from "_s + table);
    while (q.next())
        list << q.value(column).toString().trimmed();
    list << u"编辑"_s;
    return list;
}

void TBast::ShowMessage(const QString &text, const QString &kind)
{
    Prompter::Icon icon = Prompter::Icon::Information;
    if (kind == u"warn"_s)
        icon = Prompter::Icon::Warning;
    else if (kind == u"error"_s)
        icon = Prompter::Icon::Error;
    m_prompter->ask(Prompter::Message::box(icon, u"系统提示"_s, text));
}

bool TBast::IsOnStateIcon(int x, int y, const ListViewHitTest &listView)
{
    return listView.partAt(x, y) == ListViewHitTest::Part::StateIcon;
}
