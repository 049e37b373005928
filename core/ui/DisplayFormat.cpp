/*
 * Turns values into display text by mask. number rounds to as many decimals as the mask has after
 * its dot, and groups thousands when the mask has a comma. apply formats the first run of mask
 * characters inside a longer text, and text chooses the formatting by column kind.
 */
#include "DisplayFormat.h"

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isMaskChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

} // namespace

QString DisplayFormat::number(double value, const QString &mask)
{
    const qsizetype dot = mask.indexOf(u'.');
    // Decimals are the characters after the dot: "#,##0.00" gives 2, and a mask with no dot gives
    // 0.
    const int decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
    // Half away from zero, as the masks of the grids round; the tiny bias absorbs binary noise
    // (2.675 stored as 2.67499999...).
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::abs(value) * scale;
    // For 2.675 with two decimals, scaled is about 267.4999; adding 0.5 plus 1e-9*267.5 lifts it
    // past 268, so floor gives 268 and the result is 2.68.
    double rounded = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)) / scale;
    if (value < 0)
        rounded = -rounded;
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    if (mask.contains(u',')) {
        QLocale grouped(QLocale::C);
        // Default options clear the C locale's omitted group separator, so 1234.5 with "#,##0.00"
        // becomes "1,234.50".
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        return grouped.toString(rounded, 'f', decimals);
    }
    return QString::number(rounded, 'f', decimals);
}

QString DisplayFormat::apply(double value, const QString &format)
{
    qsizetype start = 0;
    while (start < format.size() && !isMaskChar(format.at(start)))
        ++start;
    if (start == format.size())
        return format + number(value, u"0"_s);
    qsizetype end = start;
    while (end < format.size() && isMaskChar(format.at(end)))
        ++end;
    return format.left(start) + number(value, format.mid(start, end - start)) + format.mid(end);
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
        if (!ok || mask.isEmpty())
            return value.toString();
        return number(d, mask);
    }
    case GridColumn::Kind::Money:
        return Money::fromVariant(value).format(mask.isEmpty() ? u"0.00"_s : mask);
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
