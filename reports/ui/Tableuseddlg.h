#pragma once

#include "UsageWindow.h"

#include <optional>

// "台位使用统计": per table of the period its turnover, the time it was occupied and its sales.
class Ttableuseddlg : public TUsageWindow {
    Q_OBJECT
public:
    explicit Ttableuseddlg(AppContext &context, QWidget *parent = nullptr);

    // Runs the statistic of the boxes' time window over the two dates and fills the list.
    void RunStatistics(const QDate &from, const QDate &to);
    // " 2小时5分30秒"
    static QString FormatDuration(double days);
    // The caption of the figures shown ("2024-05-01 至 2024-05-31 数据明细:"); that of the boxes before any.
    QString PeriodCaption() const;

    // The figures shown; empty before the first statistic and after a failed one.
    const std::optional<UsageStatistics::Turnover> &figures() const { return m_figures; }
    ReportDocument report() override;

public Q_SLOTS:
    void BitBtn1Click() override;

protected:
    void prepareOnShow() override;
    bool hasFigures() const override { return m_figures && !m_figures->rows.empty(); }
    void clearFigures() override { m_figures.reset(); }

private:
    std::optional<UsageStatistics::Turnover> m_figures;
    UsageStatistics::Period m_period; // the period of m_figures
};
