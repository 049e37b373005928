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

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * Scale); }
    // Rounds half away from zero to the nearest ten-thousandth.
    static Money fromDouble(double value);
    // Parses "12", "-3.5", "0.0001"; more than four decimals are rounded half away from zero.
    static std::optional<Money> parse(const QString &text);
    // Reads a value as the database driver returns it (number, numeric text or null = 0).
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
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Multiplies by a factor (a rate or a quantity), rounding half away from zero.
    Money times(double factor) const;
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return m_units == 0; }

    static int decimalsOfMask(const QString &mask);

private:
    std::int64_t m_units = 0;
};
