#pragma once

#include "ReportDocument.h"

#include <QDialog>

#include <functional>

class AppContext;
class QLabel;
class QPushButton;
class QTreeWidget;
class RecordListModel;

// The members whose birthday falls TAVRO.WARNDATE days from today.
class Twarningbirthdlg : public QDialog {
    Q_OBJECT
public:
    explicit Twarningbirthdlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // 还有
    QLabel *Label2 = nullptr; // the days
    QLabel *Label3 = nullptr; // 天下列会员生日
    QLabel *Label4 = nullptr; // 暂无要过生日的会员
    QTreeWidget *ListView1 = nullptr;
    RecordListModel *ADOQuery1 = nullptr; // the listed members' rows, for the report
    QPushButton *BitBtn1 = nullptr; // 打印详细会员信息
    QPushButton *BitBtn2 = nullptr; // 退出

    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }
    ReportDocument report() const;

    void FormShow();
    void BitBtn1Click();

private:
    AppContext &m_context;
    std::function<void(ReportDocument &)> m_viewer;
};

// The reminder as the menu entries and the main window open it: modal over `owner`.
void OpenBirthdayReminder(AppContext &context, QWidget *owner);
