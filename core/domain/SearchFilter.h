#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The condition a finder builds from its filled entries: one test per entry, joined with "and".
// Column names come from the program; every typed value is bound, never written into the text.
class SearchFilter {
public:
    // Longest text a search box takes; a longer one is refused before it reaches the database.
    static constexpr int MaxTextLength = 200;

    // Why a typed text cannot be searched for (a NUL character, too long); empty when it can.
    static QString textProblem(const QString &text);
    // "upper(<column>) like upper(?) escape '\'": the column contains the bound text, letters in either
    // case, alike on both engines.
    static QString likeCondition(const QString &column);
    // The bound value for likeCondition: the trimmed text with "%", "_" and "\" escaped, so that they
    // match themselves, between "%" wildcards. Throws AppError with textProblem's text.
    static QString containsPattern(const QString &text);

    // The column contains the trimmed text; an empty text adds nothing.
    void contains(const QString &column, const QString &text);
    // The column equals the trimmed text; an empty text adds nothing.
    void equals(const QString &column, const QString &text);
    // Inclusive range of numbers; only when both ends are given.
    void between(const QString &column, const QVariant &from, const QVariant &to);
    // Inclusive range of days; only when both dates are valid.
    void dateRange(const QString &column, const QDate &from, const QDate &to);
    // A condition of the caller's own ("a = ?"), with its values.
    void add(const QString &condition, const QVariantList &values = {});

    bool isEmpty() const { return m_parts.isEmpty(); }
    QString where() const { return m_parts.join(QStringLiteral(" and ")); }
    const QVariantList &values() const { return m_values; }
    // "select * from <table> where ... [order by <order>]"; without conditions, all rows.
    QString statement(const QString &table, const QString &order = QString()) const;

private:
    QStringList m_parts;
    QVariantList m_values;
};
