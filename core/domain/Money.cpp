#include "Money.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
__extension__ typedef __int128 Wide;

std::int64_t roundHalfAway(long double v)
{
    return static_cast<std::int64_t>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}
} // namespace

Money Money::fromDouble(double value)
{
    // A double read back from a REAL column carries binary noise; go through its shortest decimal
    // text so that 2.675 stays 2.675 and is not 2.67499999.
    if (auto m = parse(QString::number(value, 'g', QLocale::FloatingPointShortest)))
        return *m;
    return fromUnits(roundHalfAway(static_cast<long double>(value) * Scale));
}

std::optional<Money> Money::parse(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Exponent forms come from drivers that print doubles; handle them through long double.
    if (text.contains(u'e') || text.contains(u'E')) {
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return fromUnits(roundHalfAway(static_cast<long double>(d) * Scale));
    }
    bool negative = false;
    int i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    std::int64_t whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
        if (whole > (INT64_MAX / Scale) / 10)
            return std::nullopt;
        whole = whole * 10 + text[i].digitValue();
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
            if (fracDigits < 4) {
                frac = frac * 10 + text[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = text[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    if (i != text.size() || digits == 0)
        return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t units = whole * Scale + frac + (roundUp ? 1 : 0);
    return fromUnits(negative ? -units : units);
}

Money Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromYuan(value.toLongLong());
    default:
        if (auto m = parse(value.toString()))
            return *m;
        return {};
    }
}

QString Money::toSqlText() const
{
    std::int64_t a = m_units < 0 ? -m_units : m_units;
    return (m_units < 0 ? u"-"_s : QString()) + QString::number(a / Scale) + u'.'
        + QString::number(a % Scale).rightJustified(4, u'0');
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t step = pow10(4 - decimals);
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    std::int64_t r = (a + step / 2) / step * step;
    return fromUnits(m_units < 0 ? -r : r);
}

int Money::decimalsOfMask(const QString &mask)
{
    const QString m = mask.trimmed();
    if (m == u"0"_s)
        return 0;
    if (m == u"0.0"_s)
        return 1;
    return 2;
}

QString Money::format(const QString &mask) const
{
    const int decimals = decimalsOfMask(mask);
    const Money r = rounded(decimals);
    const std::int64_t a = r.m_units < 0 ? -r.m_units : r.m_units;
    QString text = QString::number(a / Scale);
    if (decimals > 0)
        text += u'.' + QString::number((a % Scale) / pow10(4 - decimals)).rightJustified(decimals, u'0');
    return (r.m_units < 0 ? u"-"_s : QString()) + text;
}

Money Money::times(double factor) const
{
    // Multiply by the factor's shortest decimal text (0.9 is nine tenths, not 0.9000000000000000222),
    // so that exact halves round as a person would round them.
    const QString text = QString::number(factor, 'g', QLocale::FloatingPointShortest);
    static const QRegularExpression plain(u"^(-?)(\\d+)(?:\\.(\\d{1,9}))?$"_s);
    const auto match = plain.match(text);
    if (!match.hasMatch())
        return fromUnits(roundHalfAway(static_cast<long double>(m_units) * factor));
    const QString fracText = match.captured(3);
    Wide num = match.captured(2).toLongLong();
    for (QChar c : fracText)
        num = num * 10 + c.digitValue();
    if (!match.captured(1).isEmpty())
        num = -num;
    const Wide den = pow10(int(fracText.size()));
    Wide product = static_cast<Wide>(m_units) * num;
    const bool negative = product < 0;
    if (negative)
        product = -product;
    Wide result = (product + den / 2) / den;
    return fromUnits(static_cast<std::int64_t>(negative ? -result : result));
}
