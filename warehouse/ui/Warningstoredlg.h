#pragma once

#include "ReportDocument.h"

#include <QDialog>

#include <functional>

class AppContext;
class QGroupBox;
class QPushButton;
class RecordGrid;
class RecordListModel;

// The stock rows below the reminder's threshold (TAVRO.STORENUM), the lowest first.
class Twarningstoredlg : public QDialog {
    Q_OBJECT
public:
    explicit Twarningstoredlg(AppContext &context, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    RecordGrid *DBGrid1 = nullptr;
    RecordListModel *ADOQuery1 = nullptr;
    QPushButton *BitBtn2 = nullptr; // 打印报表
    QPushButton *BitBtn3 = nullptr; // excel导出
    QPushButton *BitBtn4 = nullptr; // 退    出

    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }
    ReportDocument report() const;

    void FormShow();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    AppContext &m_context;
    std::function<void(ReportDocument &)> m_viewer;
};

// The alarm as the menu entry and the main window's reminder open it: modal over `owner`.
void OpenStockAlarm(AppContext &context, QWidget *owner);
