#pragma once

#include <QString>

// One column of a back-office grid or report: the query's field, its caption and width, and how its
// value shows.
struct GridColumn {
    enum class Kind {
        Text, // as stored
        Check, // a flag, shown as a check box
        Number, // a number, shown with `mask` ("0", "0.00"; empty: as stored)
        Money, // an amount, shown with `mask` ("0", "0.0", "0.00"; empty: "0.00")
        Date, // a day, shown yyyy-MM-dd
    };

    GridColumn() = default;
    GridColumn(QString fieldValue, QString captionValue = QString(), int widthValue = 90, Kind kindValue = Kind::Text,
               QString maskValue = QString(), bool visibleValue = true)
        : field(std::move(fieldValue)), caption(std::move(captionValue)), width(widthValue), kind(kindValue),
          mask(std::move(maskValue)), visible(visibleValue)
    {
    }

    QString field;
    QString caption; // empty: the field's name
    int width = 90; // pixels
    Kind kind = Kind::Text;
    QString mask;
    bool visible = true; // false: in the data set (and its export) but not on screen
};
