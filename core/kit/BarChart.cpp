#include "BarChart.h"

#include "DisplayFormat.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// 1, 2 or 5 times a power of ten, at least `raw`.
double niceStep(double raw)
{
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * power >= raw)
            return f * power;
    return 10 * power;
}

} // namespace

const std::vector<QColor> &TBarChart::palette()
{
    // Distinct colours, so that a dozen neighbouring bars stay apart.
    static const std::vector<QColor> colours{
        QColor(0xd9, 0x3a, 0x3a), QColor(0x2e, 0x7d, 0xd1), QColor(0x3c, 0xa5, 0x4a), QColor(0xf2, 0xa0, 0x1f),
        QColor(0x8e, 0x4a, 0xc2), QColor(0x1f, 0xb5, 0xb0), QColor(0xe0, 0x5a, 0xa8), QColor(0x7a, 0x8a, 0x1c),
        QColor(0x8c, 0x5a, 0x2b), QColor(0x4b, 0x5c, 0xc4), QColor(0xf0, 0x6b, 0x2e), QColor(0x5e, 0x6e, 0x78),
    };
    return colours;
}

// Built with its chart: a view built without one makes a default chart that setChart would let go of
// without deleting it.
TBarChart::TBarChart(const QString &objectName, QWidget *parent) : QChartView(new QChart, parent)
{
    setObjectName(objectName);
    setRenderHint(QPainter::Antialiasing);
    QChart *c = chart();
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    // One set per bar, each with its amount in its own category and nothing elsewhere: stacked,
    // every bar takes the category's whole width in a colour of its own.
    m_series = new QStackedBarSeries(c);
    m_series->setBarWidth(0.6);
    c->addSeries(m_series);
    m_labels = new QBarCategoryAxis(c);
    m_values = new QValueAxis(c);
    m_values->setLabelFormat(u"%.0f"_s);
    c->addAxis(m_labels, Qt::AlignBottom);
    c->addAxis(m_values, Qt::AlignLeft);
    m_series->attachAxis(m_labels);
    m_series->attachAxis(m_values);
    connect(c, &QChart::plotAreaChanged, this, &TBarChart::placeValueMarks);
    setBars({});
}

void TBarChart::setTitle(const QString &title)
{
    chart()->setTitle(title);
}

void TBarChart::setValueMarks(bool shown, const QString &mask)
{
    m_marksShown = shown;
    m_mask = mask;
    setBars(m_bars);
}

void TBarChart::setBars(std::vector<Bar> bars)
{
    m_bars = std::move(bars);
    m_series->clear();
    for (QGraphicsSimpleTextItem *mark : m_marks)
        delete mark;
    m_marks.clear();

    QStringList labels;
    double low = 0, high = 0;
    const int n = int(m_bars.size());
    for (int i = 0; i < n; ++i) {
        const Bar &b = m_bars[std::size_t(i)];
        labels << b.label;
        auto *set = new QBarSet(b.label);
        for (int j = 0; j < n; ++j)
            set->append(j == i ? b.value.toDouble() : 0.0);
        const QColor colour = palette()[std::size_t(i) % palette().size()];
        set->setColor(colour);
        set->setBorderColor(colour.darker(130));
        m_series->append(set);
        low = std::min(low, b.value.toDouble());
        high = std::max(high, b.value.toDouble());
        if (m_marksShown) {
            auto *mark = new QGraphicsSimpleTextItem(DisplayFormat::number(b.value, m_mask), chart());
            m_marks.push_back(mark);
        }
    }
    m_labels->clear();
    m_labels->append(labels);
    if (high == low)
        high = low + 1; // an empty chart, or nothing but zeros, keeps a visible scale
    // Ticks at a round step through zero; room for the marks beyond the longest bars.
    const double step = niceStep((high - low) * 1.1 / 5);
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);
    m_values->setTickInterval(step);
    m_values->setRange(std::floor(low * 1.1 / step) * step, std::ceil(high * 1.1 / step) * step);
    placeValueMarks();
}

void TBarChart::placeValueMarks()
{
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        QGraphicsSimpleTextItem *mark = m_marks[i];
        const double v = m_bars[i].value.toDouble();
        const QPointF tip = chart()->mapToPosition(QPointF(double(i), v), m_series);
        const QRectF box = mark->boundingRect();
        const double y = v < 0 ? tip.y() + 2 : tip.y() - box.height() - 2;
        mark->setPos(tip.x() - box.width() / 2, y);
    }
}

void TBarChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    placeValueMarks();
}

QStringList TBarChart::labels() const
{
    return m_labels->categories();
}

QColor TBarChart::colorOf(int bar) const
{
    const QList<QBarSet *> sets = m_series->barSets();
    return bar >= 0 && bar < sets.size() ? sets[bar]->color() : QColor();
}

QStringList TBarChart::valueMarks() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *mark : m_marks)
        texts << mark->text();
    return texts;
}

double TBarChart::minimum() const
{
    return m_values->min();
}

double TBarChart::maximum() const
{
    return m_values->max();
}
