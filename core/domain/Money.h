#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

// An exact amount of money in whole ten-thousandths of a yuan, as the databases' money type keeps it.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;
    // Every amount lies strictly between -LimitYuan and LimitYuan. With four decimals that is at most
    // 14 significant digits, which SQLite's REAL (a double: 15) and numeric(19,4) both hold exactly,
    // with room for the sums of such amounts; far above any restaurant's figures.
    static constexpr std::int64_t LimitYuan = 10'000'000'000;
    static constexpr std::int64_t LimitUnits = LimitYuan * Scale;
    static constexpr bool holds(std::int64_t units) { return units > -LimitUnits && units < LimitUnits; }
    // The limit as messages name it.
    static QString limitText() { return QString::number(LimitYuan); }

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * Scale); }
    // Rounds half away from zero to the nearest ten-thousandth. A value that is no number or lies
    // outside the limit is no amount: nullopt.
    static std::optional<Money> fromDouble(double value);
    // Parses "12", "-3.5", "0.0001" in ASCII digits; more than four decimals are rounded half away
    // from zero. Anything else, and any amount outside the limit, is nullopt.
    static std::optional<Money> parse(const QString &text);
    // Text written as a plain decimal number ("12", "-3.5", ".5"), whether or not parse() takes it: a
    // box tells "not a number" apart from "a number outside the limit" by it.
    static bool isDecimalText(const QString &text);
    // Reads a value as the database driver returns it (number, numeric text or null = 0). A stored
    // value that is no amount or lies outside the limit throws DbError: never a wrong amount.
    static Money fromVariant(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Text with four decimals, for binding to a statement.
    QString toSqlText() const;
    QVariant toVariant() const { return QVariant(toSqlText()); }

    // Rounded half away from zero to `decimals` places (0..4).
    Money rounded(int decimals) const;
    // Display with a mask "0", "0.0" or "0.00"; any other mask shows two decimals.
    QString format(const QString &mask) const;

    Money operator-() const { return fromUnits(-m_units); }
    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    // Multiplies by a factor (a rate or a quantity), rounding half away from zero. The product may lie
    // outside the limit (check inRange() where it is stored); a factor that is no number or a product
    // beyond any amount throws AppError.
    Money times(double factor) const;
    bool inRange() const { return holds(m_units); }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return m_units == 0; }

    static int decimalsOfMask(const QString &mask);

private:
    std::int64_t m_units = 0;
};
