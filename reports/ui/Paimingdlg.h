#pragma once

#include "DishRanking.h"

#include <QDialog>

#include <functional>
#include <optional>

class AppContext;
class CommandBar;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class ReportDocument;
class TBarChart;
class TProgressWindow;

// The dish sales ranking: the dishes sold in today's, this week's, this month's or a chosen period
// ranked by quantity, the first ten as a chart, the dishes not sold, narrowed by category and area.
// It only reads; the figures come from DishRanking.
class Tpaimingdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tpaimingdlg(AppContext &context, QWidget *parent = nullptr);
    ~Tpaimingdlg() override;

    QString Mode; // 今日排名, 本周排名, 本月排名, 历史排名
    QString MoneyFormat; // the context's money mask when the window shows

    CommandBar *ToolBar1 = nullptr;
    QToolButton *ToolButton6 = nullptr; // 列表
    QToolButton *ToolButton1 = nullptr; // 图示
    QToolButton *ToolButton2 = nullptr; // 未售菜品
    QToolButton *ToolButton8 = nullptr; // Excel
    QToolButton *ToolButton9 = nullptr; // 打印报表
    QToolButton *ToolButton11 = nullptr; // 退出
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr; // 销售菜品打印
    QAction *N2 = nullptr; // 未售菜品打印

    QPushButton *SpeedButton1 = nullptr; // 统计今日明细
    QPushButton *SpeedButton2 = nullptr; // 统计本周明细
    QPushButton *SpeedButton3 = nullptr; // 统计本月明细
    QPushButton *SpeedButton4 = nullptr; // 统计历史明细
    QLabel *Label9 = nullptr;
    QDateEdit *dxDateEdit1 = nullptr;
    QDateEdit *dxDateEdit2 = nullptr;
    QLabel *Label1 = nullptr; // the period line: from
    QLabel *Label3 = nullptr; // 至
    QLabel *Label2 = nullptr; // to

    QCheckBox *CheckBox1 = nullptr; // 启用时间段条件查询
    QTimeEdit *dxTimeEdit1 = nullptr;
    QTimeEdit *dxTimeEdit2 = nullptr;

    QComboBox *ComboBox1 = nullptr; // 菜品大类
    QComboBox *ComboBox3 = nullptr; // 菜品小类
    QComboBox *ComboBox2 = nullptr; // 销售区域

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QTreeWidget *ListView1 = nullptr; // sold
    TBarChart *Chart1 = nullptr;
    QTreeWidget *ListView2 = nullptr; // unsold

    // The lists shown and what they are for; nothing after a failed computation.
    const std::optional<DishRanking::Result> &shown() const { return m_shown; }
    const DishRanking::Query &shownQuery() const { return m_shownQuery; }

    ReportDocument soldReport() const;
    ReportDocument unsoldReport() const;
    // Tests look at the reports instead of the preview.
    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }

    // A time box left empty reads as no time.
    static QTime timeOf(const QTimeEdit *box);
    static void setTime(QTimeEdit *box, const QTime &time);

public Q_SLOTS:
    void SpeedButton1Click(); // today
    void SpeedButton2Click(); // this week
    void SpeedButton3Click(); // this month
    void SpeedButton4Click(); // the chosen dates
    void CheckBox1Click();
    void FilterChange();
    void N1Click();
    void N2Click();
    void ToolButton8Click();

private:
    void buildToolBar();
    QGroupBox *buildPeriodBox();
    QGroupBox *buildConditionBox();
    QHBoxLayout *buildPeriodLine();
    void buildPages();
    void wireSignals();
    // The filter lists from the records, and how a choice in them is taken.
    void fillFilters();
    // The first show: the settings, then today's ranking.
    void FormShow();
    void setMode(DishRanking::Mode mode);
    void showPeriodLine(const DishRanking::Period &period, bool oneDay);
    void switchTimeWindowOff();
    void resetFilters();
    DishRanking::Filters filters() const;
    void build(DishRanking::Query query, bool filtered);
    void fillSold(const std::vector<DishRanking::Sold> &sold, bool filtered, TProgressWindow &progress);
    void fillUnsold(const std::vector<DishRanking::Unsold> &unsold, TProgressWindow &progress);
    void clearLists();
    void showReport(ReportDocument &doc);

    AppContext &m_context;
    DishRanking::Mode m_mode = DishRanking::Mode::Today;
    std::optional<DishRanking::Result> m_shown;
    DishRanking::Query m_shownQuery;
    std::function<void(ReportDocument &)> m_viewer;
};
