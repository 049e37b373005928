#pragma once

#include "ReportDocument.h"

#include <QDialog>

#include <functional>

class AppContext;
class QPushButton;
class QTreeWidget;
class RecordListModel;

// The customers whose points reached a higher type; the ticked ones are moved to it on command.
class TUpTypedlg : public QDialog {
    Q_OBJECT
public:
    explicit TUpTypedlg(AppContext &context, QWidget *parent = nullptr);
    ~TUpTypedlg() override;

    // The rows shown: the caller runs the statement into it before the window shows.
    RecordListModel *ado = nullptr;

    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 对选中顾客进行升级操作
    QPushButton *BitBtn2 = nullptr; // 打印数据
    QPushButton *BitBtn3 = nullptr; // excel导出
    QPushButton *BitBtn4 = nullptr; // 退    出

    // Where print previews go; tests look at the report instead of a dialog.
    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }
    ReportDocument report() const;

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    AppContext &m_context;
    std::function<void(ReportDocument &)> m_viewer;
};

// The open upgrade reminder; null while there is none.
extern TUpTypedlg *UpTypedlg;

// The customer-upgrade reminder: shows the customers due for a higher type in the reminder (modal,
// parented to `owner`), or, when nobody is due and `showWhenNone` is set, says so.
void CheckCustomerUpgrades(AppContext &context, QWidget *owner, bool showWhenNone);
