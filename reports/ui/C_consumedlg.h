#pragma once

#include "UsageWindow.h"

#include <optional>

class QLineEdit;

// "会员消费统计": per member the bills and the consumption (折后金额) of the period, within the amount
// and count ranges typed.
class Tc_consumedlg : public TUsageWindow {
    Q_OBJECT
public:
    explicit Tc_consumedlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 消费金额 from
    QLineEdit *Edit2 = nullptr; // to
    QLineEdit *Edit3 = nullptr; // 消费次数 from
    QLineEdit *Edit4 = nullptr; // to
    QPushButton *BitBtn5 = nullptr; // 清空条件

    void RunStatistics();
    // The period of the figures shown, "全部记录" when they cover every bill.
    QString PeriodText() const;

    const std::optional<UsageStatistics::MemberConsumption> &figures() const { return m_figures; }
    ReportDocument report() override;

public Q_SLOTS:
    void BitBtn1Click() override;
    void BitBtn5Click();

protected:
    void prepareOnShow() override;
    bool hasFigures() const override { return m_figures && !m_figures->rows.empty(); }
    void clearFigures() override { m_figures.reset(); }

private:
    std::optional<UsageStatistics::MemberConsumption> m_figures;
    UsageStatistics::Period m_period;
};
