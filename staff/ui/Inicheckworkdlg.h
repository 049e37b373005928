#pragma once

#include <QDialog>
#include <QTime>

class CommandBar;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class RecordGrid;
class RecordListModel;
struct Services;

// The shifts (tab "班次设置") and the attendance rule of each (tab "考勤设置") that the clock-in
// program judges its punches by.
class Tinicheckworkdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tinicheckworkdlg(Services &services, QWidget *parent = nullptr);
    ~Tinicheckworkdlg() override;

    // A time entry that may be empty: empty shows nothing and reads as no time.
    static QTime timeOf(const QTimeEdit *entry);
    static void setTime(QTimeEdit *entry, const QTime &time);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // 考勤设置
    QWidget *TabSheet2 = nullptr; // 班次设置

    QGroupBox *GroupBox1 = nullptr; // 选择班次
    QComboBox *ComboBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr; // 上下班时间
    QTimeEdit *dxTimeEdit1 = nullptr; // 上班时间
    QTimeEdit *dxTimeEdit2 = nullptr; // 下班时间
    QGroupBox *GroupBox3 = nullptr; // 迟到时限设置
    QLineEdit *Edit1 = nullptr; // minutes
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 退出

    RecordGrid *DBGrid1 = nullptr;
    RecordListModel *ADOQuery1 = nullptr;
    QLineEdit *Edit2 = nullptr; // 班次
    CommandBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr; //  保存
    QToolButton *ToolButton2 = nullptr; // 删除
    QToolButton *ToolButton3 = nullptr; // 取消
    QToolButton *ToolButton4 = nullptr; // 退出

public Q_SLOTS:
    void ComboBox1Change(); // a shift chosen: its rule, or empty times and the proposed limit
    void BitBtn1Click(); // 保存 the rule
    void ToolButton1Click(); // 保存 a shift
    void ToolButton2Click(); // 删除 the selected shift
    void ToolButton3Click(); // 取消

private:
    void fillShifts();
    void loadShiftList();

    Services &m_services;
};
