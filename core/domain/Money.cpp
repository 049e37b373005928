#include "Money.h"

#include "Errors.h"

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

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= double(LimitYuan))
        return std::nullopt;
    // Most doubles read back are the nearest ones to their four-decimal figure, and within the limit
    // no two such figures share a double: that figure is the one its shortest text would give.
    const double whole = std::nearbyint(value * double(Scale));
    if (whole / double(Scale) == value)
        return fromUnits(static_cast<std::int64_t>(whole));
    // A double read back from a REAL column carries binary noise; go through its shortest decimal
    // text so that 2.675 stays 2.675 and is not 2.67499999.
    if (auto m = parse(QString::number(value, 'g', QLocale::FloatingPointShortest)))
        return m;
    const std::int64_t units = roundHalfAway(static_cast<long double>(value) * Scale);
    return holds(units) ? std::optional<Money>(fromUnits(units)) : std::nullopt;
}

std::optional<Money> Money::parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only ASCII digits: QChar::isDigit() would also take full-width and other scripts' digits.
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    // Whole digits beyond the limit are refused as they come, so nothing below can overflow.
    Wide whole = 0;
    int digits = 0;
    for (; i < text.size() && digit(text[i]); ++i, ++digits) {
        whole = whole * 10 + (text[i].unicode() - u'0');
        if (whole >= LimitYuan)
            return std::nullopt;
    }
    Wide frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && digit(text[i]); ++i, ++digits) {
            if (fracDigits < 4) {
                frac = frac * 10 + (text[i].unicode() - u'0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = text[i].unicode() - u'0' >= 5;
                ++fracDigits;
            }
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent, as drivers print doubles ("1e2", "1.5E-3"): applied to the exact digits read.
    int exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        int expDigits = 0;
        for (; i < text.size() && digit(text[i]); ++i, ++expDigits)
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 100); // 10^±100 is out of reach anyway
        if (expDigits == 0)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    Wide units = whole * Scale + frac + (fracDigits > 4 && roundUp ? 1 : 0);
    if (exponent != 0) {
        // Re-read from the fixed-point figure: exact while the digits fit, rounded half away otherwise.
        // (More than four decimals were already rounded; an exponent of a long fraction is rare text.)
        if (exponent > 0) {
            for (int k = 0; k < exponent; ++k) {
                units *= 10;
                if (units >= static_cast<Wide>(LimitUnits))
                    return std::nullopt;
            }
        } else {
            // Dividing step by step keeps the divisor within 128 bits; only the last step rounds.
            for (int k = 0; k < -exponent - 1 && units > 0; ++k)
                units /= 10;
            units = -exponent > 0 ? (units + 5) / 10 : units;
        }
    }
    if (units >= static_cast<Wide>(LimitUnits))
        return std::nullopt;
    const auto u = static_cast<std::int64_t>(units);
    return fromUnits(negative ? -u : u);
}

bool Money::isDecimalText(const QString &input)
{
    static const QRegularExpression decimal(u"^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
    return decimal.match(input.trimmed()).hasMatch();
}

Money Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    std::optional<Money> m;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        m = fromDouble(value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong yuan = value.toLongLong(&ok);
        if (ok && yuan > -LimitYuan && yuan < LimitYuan)
            m = fromYuan(yuan);
        break;
    }
    default:
        m = parse(value.toString());
    }
    if (!m)
        throw DbError(QStringLiteral("数据库中的金额“%1”超出了能够处理的范围，请您检查数据！").arg(value.toString()),
                      QString(), QString());
    return *m;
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
    if (!std::isfinite(factor))
        throw AppError(QStringLiteral("金额计算有误：乘数不是数字！"));
    const auto checked = [](Wide w) {
        if (w > static_cast<Wide>(INT64_MAX) || w < -static_cast<Wide>(INT64_MAX))
            throw AppError(QStringLiteral("金额计算有误：结果超出了能够处理的范围！"));
        return fromUnits(static_cast<std::int64_t>(w));
    };
    // Multiply by the factor's shortest decimal text (0.9 is nine tenths, not 0.9000000000000000222),
    // so that exact halves round as a person would round them.
    const QString text = QString::number(factor, 'g', QLocale::FloatingPointShortest);
    static const QRegularExpression plain(u"^(-?)(\\d{1,9})(?:\\.(\\d{1,9}))?$"_s);
    const auto match = plain.match(text);
    if (!match.hasMatch()) {
        const long double product = static_cast<long double>(m_units) * factor;
        if (std::fabs(product) >= 9.2e18L)
            throw AppError(QStringLiteral("金额计算有误：结果超出了能够处理的范围！"));
        return fromUnits(roundHalfAway(product));
    }
    const QString fracText = match.captured(3);
    Wide num = match.captured(2).toLongLong();
    for (QChar c : fracText)
        num = num * 10 + c.digitValue();
    if (!match.captured(1).isEmpty())
        num = -num;
    const Wide den = pow10(int(fracText.size()));
    // |units| < 2^63 and |num| < 10^18: the product fits in 128 bits.
    Wide product = static_cast<Wide>(m_units) * num;
    const bool negative = product < 0;
    if (negative)
        product = -product;
    Wide result = (product + den / 2) / den;
    return checked(negative ? -result : result);
}
