#include "DisplayFormat.h"

#include "Errors.h"
#include "Money.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

bool isMaskChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// A display format is fixed text, a mask, fixed text; without a mask the number follows the text.
struct FormatParts {
    QString before;
    QString mask;
    QString after;
};

FormatParts splitFormat(const QString &format)
{
    qsizetype start = 0;
    while (start < format.size() && !isMaskChar(format.at(start)))
        ++start;
    if (start == format.size())
        return {format, u"0"_s, QString()};
    qsizetype end = start;
    while (end < format.size() && isMaskChar(format.at(end)))
        ++end;
    return {format.left(start), format.mid(start, end - start), format.mid(end)};
}

} // namespace

QString DisplayFormat::number(const Money &value, const QString &mask)
{
    const qsizetype dot = mask.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
    // Money keeps four decimals; a longer mask shows zeros after them.
    const int exact = std::min(decimals, 4);
    const Money rounded = value.rounded(exact);
    const std::int64_t units = rounded.units() < 0 ? -rounded.units() : rounded.units();
    QString text = QString::number(units / Money::Scale);
    if (mask.contains(u',')) {
        for (qsizetype at = text.size() - 3; at > 0; at -= 3)
            text.insert(at, u',');
    }
    if (decimals > 0) {
        std::int64_t step = 1;
        for (int i = exact; i < 4; ++i)
            step *= 10;
        QString fraction = QString::number((units % Money::Scale) / step).rightJustified(exact, u'0')
            + QString(decimals - exact, u'0');
        const qsizetype required = mask.mid(dot + 1).count(u'0');
        while (fraction.size() > required && fraction.endsWith(u'0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            text += u'.' + fraction;
    }
    // No "-0.00": the sign goes only with a value that still shows.
    return rounded.units() < 0 ? u'-' + text : text;
}

QString DisplayFormat::number(double value, const QString &mask)
{
    if (const std::optional<Money> m = Money::fromDouble(value))
        return number(*m, mask);
    // Beyond what Money holds only plain rounding is left.
    const qsizetype dot = mask.indexOf(u'.');
    return QString::number(value, 'f', dot < 0 ? 0 : int(mask.size() - dot - 1));
}

QString DisplayFormat::yuan(const QVariant &stored)
{
    return number(Money::fromVariant(stored), u"0.00"_s) + u"元"_s;
}

QString DisplayFormat::apply(const Money &value, const QString &format)
{
    // "￥,0.00;-￥,0.00": a second section shows negative values, its own sign included.
    if (const qsizetype semicolon = format.indexOf(u';'); semicolon >= 0) {
        if (value < Money())
            return apply(-value, format.mid(semicolon + 1));
        return apply(value, format.left(semicolon));
    }
    const FormatParts p = splitFormat(format);
    return p.before + number(value, p.mask) + p.after;
}

QString DisplayFormat::apply(double value, const QString &format)
{
    if (const std::optional<Money> m = Money::fromDouble(value); m && format.contains(u';'))
        return apply(*m, format);
    const FormatParts p = splitFormat(format);
    return p.before + number(value, p.mask) + p.after;
}

QString DisplayFormat::text(const QVariant &value, GridColumn::Kind kind, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case GridColumn::Kind::Text:
    case GridColumn::Kind::Check:
        return value.toString();
    case GridColumn::Kind::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        // A double as stored would show its binary noise ("9.799999999999998").
        if (mask.isEmpty())
            return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ? number(d, QuantityMask)
                                                                                             : value.toString();
        // Numeric text (PostgreSQL's numeric) is rounded from its digits, not from a double.
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            if (const auto exact = Money::parse(value.toString()))
                return number(*exact, mask);
        }
        return number(d, mask);
    }
    case GridColumn::Kind::Money: {
        // A stored value that is no amount is shown as it is stored rather than failing the paint.
        Money m;
        try {
            m = Money::fromVariant(value);
        } catch (const DbError &) {
            return value.toString();
        }
        // A mask with fixed text ("￥,0.00;-￥,0.00") is a display format.
        if (std::any_of(mask.begin(), mask.end(), [](QChar c) { return !isMaskChar(c); }))
            return apply(m, mask);
        return m.format(mask.isEmpty() ? u"0.00"_s : mask);
    }
    case GridColumn::Kind::Date: {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(u"yyyy-MM-dd"_s);
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().date().toString(u"yyyy-MM-dd"_s);
        return value.toString().left(10);
    }
    }
    return value.toString();
}
