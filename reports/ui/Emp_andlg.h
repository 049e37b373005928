#pragma once

#include "UsageWindow.h"

#include <optional>

class QLineEdit;

// "员工业绩统计": per waiter of the period the bills, the sales and the commission at the rate typed.
class Temp_andlg : public TUsageWindow {
    Q_OBJECT
public:
    explicit Temp_andlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 提成比率, in percent

    void RunStatistics(const QDate &from, const QDate &to);
    // The period of the figures shown ("2024-05-01至2024-05-31"); that of the boxes before any.
    QString PeriodText() const;

    const std::optional<UsageStatistics::StaffPerformance> &figures() const { return m_figures; }
    ReportDocument report() override;

public Q_SLOTS:
    void BitBtn1Click() override;

protected:
    void prepareOnShow() override;
    bool hasFigures() const override { return m_figures && !m_figures->rows.empty(); }
    void clearFigures() override { m_figures.reset(); }

private:
    std::optional<UsageStatistics::StaffPerformance> m_figures;
    UsageStatistics::Period m_period;
};
