#pragma once

#include "ReportDocument.h"
#include "UsageStatistics.h"

#include <QDialog>

#include <functional>

class AppContext;
class Prompter;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

// What the turnover, staff and member statistics share: the period boxes and the time window, the
// list of groups with its totals row, "开始统计", "打印报表", "excel导出" and "退    出". The figures come
// from UsageStatistics; a statistic that fails empties the list, so that neither the list nor its
// report ever shows figures of another period.
class TUsageWindow : public QDialog {
    Q_OBJECT
public:
    TUsageWindow(AppContext &context, const QString &objectName, const QString &caption, const QStringList &columns,
                 QWidget *parent = nullptr);
    ~TUsageWindow() override;

    // The context's money mask when the window shows.
    QString MoneyFormat;

    QGroupBox *GroupBox1 = nullptr; // 统计条件
    QDateEdit *dxDateEdit1 = nullptr;
    QDateEdit *dxDateEdit2 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 启用时间段查询
    QTimeEdit *dxTimeEdit1 = nullptr;
    QTimeEdit *dxTimeEdit2 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 开始统计
    QPushButton *BitBtn2 = nullptr; // 打印报表
    QPushButton *BitBtn3 = nullptr; // excel导出
    QPushButton *BitBtn4 = nullptr; // 退    出
    QGroupBox *GroupBox2 = nullptr; // 数据列表
    QTreeWidget *ListView1 = nullptr;

    // The period the boxes give now.
    UsageStatistics::Period period() const;
    // A time box left empty reads as an invalid time.
    static QTime timeOf(const QTimeEdit *box);
    static void setTime(QTimeEdit *box, const QTime &time);

    // The list as it shows, one text per cell, the totals row last.
    QList<QStringList> listTexts() const;

    // The report of the figures shown; empty rows when there are none.
    virtual ReportDocument report() = 0;
    // Where print previews go; tests look at the report instead of a dialog.
    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }

public Q_SLOTS:
    virtual void BitBtn1Click() = 0; // 开始统计
    void BitBtn2Click(); // 打印报表
    void BitBtn3Click(); // excel导出
    void CheckBox1Click();

protected:
    // Sets the boxes as the window opens and runs the first statistic.
    virtual void prepareOnShow() = 0;
    // True while figures are shown.
    virtual bool hasFigures() const = 0;
    virtual void clearFigures() = 0;

    // The grid of the conditions group, for a window's own boxes (from row 2 on), and the button row.
    QGridLayout *conditions() const { return m_conditions; }
    QHBoxLayout *buttons() const { return m_buttons; }
    // The turnover and staff windows' checks before a statistic: both dates, and both times while the
    // time window is ticked. Shows the warning and puts the focus on its box; false when one failed.
    bool periodIsComplete();
    // A list row; numbers are right-aligned from column `firstNumber` on.
    QTreeWidgetItem *addRow(const QStringList &cells, int firstNumber);
    // Empties the list, then, inside the progress window, `read` reads the figures and gives the number
    // of groups, and `addGroup` adds each one's row. A failure is shown over the empty list; true when
    // the figures are shown (the caller adds the totals row).
    bool runStatistic(const std::function<int()> &read, const std::function<void(int group)> &addGroup);
    // MoneyFormat as a display mask: "0", "0.0" or "0.00" (any other shows two decimals, as Money does).
    QString moneyMask() const;
    // The print date heading of the staff and member reports.
    QString printDateLine() const;
    void showReport(ReportDocument &doc);

    AppContext &m_context;
    Prompter &prompter();
    // Ticking the time window puts the focus on the first time box (turnover and staff).
    bool m_focusTimeOnTick = true;

private:
    // The first show: the settings, the boxes, then the window's own preparation.
    void FormShow();

    QGridLayout *m_conditions = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    std::function<void(ReportDocument &)> m_viewer;
};

// A record of text fields (and values) for a report line.
QSqlRecord reportRecord(const QStringList &fields, const QVariantList &values);
