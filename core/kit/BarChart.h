#pragma once

#include "Money.h"

#include <QChartView>
#include <QColor>
#include <QStringList>

#include <vector>

class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QStackedBarSeries;
class QValueAxis;

// A bar chart of labelled amounts: one colour per bar, value marks on or off, bars of negative
// amounts below the zero line.
class TBarChart : public QChartView {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        Money value;
    };

    explicit TBarChart(const QString &objectName, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Value marks over (under, for a negative amount) each bar, shown with `mask` ("0.00", "0").
    void setValueMarks(bool shown, const QString &mask = QStringLiteral("0.00"));
    // Replaces the bars; each takes the next colour.
    void setBars(std::vector<Bar> bars);
    void clear() { setBars({}); }

    const std::vector<Bar> &bars() const { return m_bars; }
    QStringList labels() const;
    QColor colorOf(int bar) const;
    // The value marks shown; empty while they are off.
    QStringList valueMarks() const;
    // The axis range of the amounts.
    double minimum() const;
    double maximum() const;

    // The colours the bars take in turn.
    static const std::vector<QColor> &palette();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeValueMarks();

    QStackedBarSeries *m_series = nullptr;
    QBarCategoryAxis *m_labels = nullptr;
    QValueAxis *m_values = nullptr;
    std::vector<Bar> m_bars;
    std::vector<QGraphicsSimpleTextItem *> m_marks;
    bool m_marksShown = false;
    QString m_mask = QStringLiteral("0.00");
};
