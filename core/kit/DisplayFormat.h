#pragma once

#include "GridColumn.h"
#include "Money.h"

#include <QString>
#include <QVariant>

// Display texts of stored values, as the grids, footers and reports show them.
class DisplayFormat {
public:
    // How stored quantities show: at most the four decimals each is kept at, trailing zeros dropped.
    static inline const QString QuantityMask = QStringLiteral("0.####");

    // A stored value shown as a column of this kind and mask shows it.
    static QString text(const QVariant &value, GridColumn::Kind kind, const QString &mask = QString());
    // A number inside a display format with fixed text around its mask: "合计:0.00元" with 12.5
    // gives "合计:12.50元", "总计:0" with 3 gives "总计:3". A second section after ";" shows negative
    // values ("￥,0.00;-￥,0.00"). Rounds half away from zero.
    static QString apply(const Money &value, const QString &format);
    static QString apply(double value, const QString &format);
    // A number with a bare mask: "0", "0.0", "0.00" ... ("," groups thousands; a "#" decimal shows
    // only when it is not a trailing zero). Rounds exactly, as Money does; a double goes through its
    // shortest decimal text.
    static QString number(const Money &value, const QString &mask);
    static QString number(double value, const QString &mask);
    // A stored amount as the money columns of the lists and reports show it: two decimals and "元"
    // ("12.50元"); a missing value is 0.
    static QString yuan(const QVariant &stored);
};
