#pragma once

#include "AttendanceRecords.h"
#include "ListWindow.h"

#include <QDate>

class QAction;
class QMenu;
class QStandardItemModel;

// The attendance list: the rows of 考勤表 above, and below them each listed employee's counts over
// the listed period. The counts shown are this window's own, as it counted them; 考勤统计, which
// every workstation refills, is only written.
class Tworklistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tworklistdlg(AppContext &context, QWidget *parent = nullptr);
    ~Tworklistdlg() override;

    // The first and the last listed row's day at the last count; they bound the counts and head the
    // count report.
    QDate PeriodStart;
    QDate PeriodEnd;

    RecordGrid *dxDBGrid2 = nullptr;
    QStandardItemModel *ADOQuery2 = nullptr; // the counts shown
    QMenu *PopupMenu1 = nullptr; // the drop-down of "打印"
    QAction *N1 = nullptr; // 考勤明细
    QAction *N2 = nullptr; // 考勤统计

    const std::vector<AttendanceRecords::Count> &counts() const { return m_counts; }
    // Empties the lower grid.
    void clearCounts();

    ReportDocument detailReport();
    ReportDocument countReport();

    // SearchTarget: a search empties the counts too.
    void closeRows() override;

public Q_SLOTS:
    void ToolButton2Click(); // 考勤统计
    void ToolButton3Click(); // 请假
    void ToolButton1Click(); // 删除
    void ToolButton5Click(); // 查找
    void ToolButton6Click(); // 全部
    void N1Click(); // 打印 > 考勤明细
    void N2Click(); // 打印 > 考勤统计

private:
    void showCounts();

    std::vector<AttendanceRecords::Count> m_counts;
};
