#pragma once

#include "BillReview.h"
#include "ReportDocument.h"

#include <QDialog>

#include <functional>

class AfterPagePainted;
class AppContext;
class PageModel;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;
class CommandBar;

// The bill review: the stored bills newest first in pages, the totals of the same bills, the lines of
// the bill clicked, the finder, the report and the export; with the right to delete bill data also the
// deletion of one bill and the clean-up of some days.
class Ttmtotaldlg : public QDialog {
    Q_OBJECT
public:
    explicit Ttmtotaldlg(AppContext &context, QWidget *parent = nullptr);

    QString MoneyFormat;
    bool ServiceChargeOn = false;

    CommandBar *ToolBar1 = nullptr;
    QToolButton *ToolButton5 = nullptr; // 查找
    QToolButton *ToolButton6 = nullptr; // 刷新
    QToolButton *ToolButton2 = nullptr; // 删除
    QToolButton *ToolButton1 = nullptr; // 数据清理
    QToolButton *ToolButton12 = nullptr; // 第一条
    QToolButton *ToolButton14 = nullptr; // 上一条
    QToolButton *ToolButton13 = nullptr; // 下一条
    QToolButton *ToolButton15 = nullptr; // 最后一条
    QToolButton *ToolButton8 = nullptr; // Excel
    QToolButton *ToolButton9 = nullptr; // 打印报表
    QToolButton *ToolButton11 = nullptr; // 退出
    QTableView *dxDBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 首页
    QPushButton *BitBtn2 = nullptr; // 上一页
    QPushButton *BitBtn3 = nullptr; // 下一页
    QPushButton *BitBtn4 = nullptr; // 尾页
    QLabel *Label11 = nullptr; // the page
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label15 = nullptr, *Label8 = nullptr,
           *Label10 = nullptr, *Label14 = nullptr;
    QLabel *DiscountedCaption = nullptr, *ServiceCaption = nullptr;
    QTableWidget *dxDBGrid2 = nullptr;
    QLabel *FooterCount = nullptr, *FooterQuantity = nullptr, *FooterPrice = nullptr;

    // Lists the bills that meet `filter` with their totals; the rows found, -1 after a failure shown.
    // The first page shows at once; when it does not hold every bill, the totals and the page count
    // follow on a later turn of the event loop (settleTotals), or before a report needs them.
    int showBills(const SearchFilter &filter);
    // Reads and shows the totals and the page count if they are still pending. False when they could
    // not be read (the failure shown).
    bool settleTotals();
    // After a search that found nothing: totals "0人" and "0元", no bills.
    void showNothing();
    void refresh(); // 刷新: every bill, page 1
    void deleteCurrent();
    void cleanUp();
    void find();
    void exportBills();
    void printReport();
    // The lines of the bill at the grid's current row.
    void showLines();
    int billCount() const;
    // The bill at the grid's current row: its number and mark; empty when there is none.
    std::pair<QString, QString> currentBill() const;
    // The report over every listed bill.
    ReportForm reportForm() const;
    // Tests look at the report instead of the preview.
    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }
    BillReview::BillList &bills() { return m_bills; }
    PageModel &page() { return *m_page; }

private:
    void buildToolBar();
    void buildBillPanel(QHBoxLayout *body);
    void buildLinePanel(QHBoxLayout *body);
    void wireSignals();
    // The first show: the deletion commands as the operator's rights say, the settings, the first page.
    void FormShow();
    // Where the cashier is on the page: its order and the bill selected.
    struct Place {
        int sortColumn = -1;
        bool sortDescending = false;
        std::pair<QString, QString> bill;
        int row = -1;
    };
    Place place() const;
    // After the page was read again: the same order, and the same bill selected while it is listed.
    void restore(const Place &place);
    void showPage(RecordPager::Mode mode);
    void moveTo(int row);
    void showTotals();
    void clearLines();
    void placeFooter();
    QString moneyText(const Money &m) const;

    AppContext &m_context;
    BillReview::BillList m_bills;
    PageModel *m_page = nullptr;
    AfterPagePainted *m_afterPage = nullptr; // the count after the page listed is painted
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    std::function<void(ReportDocument &)> m_viewer;
};
