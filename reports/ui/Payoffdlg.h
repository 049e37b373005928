#pragma once

#include "ProfitStatistics.h"
#include "ReportDocument.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class AppContext;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBarChart;

// 营利统计: the takings, costs and net of today, of the month so far or of a chosen period, for all
// areas or one, as boxes, as a chart and as a printed report.
class Tpayoffdlg : public QDialog {
    Q_OBJECT
public:
    static const QString TodayMode; // 今日营利
    static const QString MonthMode; // 本月营利
    static const QString PeriodMode; // 区间营利

    // `chosen` is the chooser's period, for the mode "区间营利".
    Tpayoffdlg(AppContext &context, const QString &mode, QWidget *parent = nullptr,
               std::optional<ProfitStatistics::Period> chosen = std::nullopt);

    const QString Mode;

    QLabel *Label1 = nullptr; // 今日营利
    QLabel *Label2 = nullptr; // 到
    QLabel *Label3 = nullptr; // 营利
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QLabel *Label16 = nullptr; // 台位区域选择
    QComboBox *ComboBox1 = nullptr;
    QGroupBox *GroupBox1 = nullptr; // 帐目清单
    // Edit1..Edit12, in the order of the figures' table.
    std::array<QLineEdit *, 12> Edits{};
    QLineEdit *edit(int number) const { return Edits[size_t(number - 1)]; }
    TBarChart *Chart1 = nullptr;
    QPushButton *SpeedButton1 = nullptr; // 打印报表
    QPushButton *SpeedButton2 = nullptr; // 关闭

    // Computes and shows the figures; on a failure the boxes and the chart are emptied and the
    // failure is shown. False after a failure.
    bool EarningTotal(const QString &area, const QDate &from, const QDate &to);
    // Recomputes with the area box and the pickers as they stand.
    void recompute();

    // The figures shown, with the area and period they are for; nothing while none are shown.
    struct Shown {
        EarningFigures figures;
        QString area;
        QDate from;
        QDate to;
    };
    const std::optional<Shown> &shown() const { return m_shown; }

    // The report of the figures shown; tests look at it instead of the preview.
    ReportDocument report() const;
    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }

    void FormShow();
    void SpeedButton1Click();

private:
    void clearFigures();

    AppContext &m_context;
    std::optional<ProfitStatistics::Period> m_chosen;
    std::optional<Shown> m_shown;
    std::function<void(ReportDocument &)> m_viewer;
    bool m_ready = false; // the pickers and the area box are set: their changes recompute
};

// The profit statistics as the menu and the tool button open them: modal over `owner`.
void OpenProfitStatistics(AppContext &context, QWidget *owner, const QString &mode);
