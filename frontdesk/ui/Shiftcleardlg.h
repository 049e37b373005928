#pragma once

#include "DateRangeDialog.h"

class QDateEdit;
class QGroupBox;
class QPushButton;
class TListWindow;

// The clean-up by days of the shift, settlement and expense lists: `Mode` names the list that opened
// it and so the table it deletes from.
class Tshiftcleardlg : public TDateRangeDialog {
    Q_OBJECT
public:
    explicit Tshiftcleardlg(TListWindow &list);

    // "数据清理" of the lists: this window with `mode`, modal over `list`.
    static void open(TListWindow &list, const QString &mode);

    QString Mode; // "交班记录明细", "结款记录明细" or "支出入帐"
    QGroupBox *GroupBox1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr; // 从
    QDateEdit *DateTimePicker2 = nullptr; // 到
    QPushButton *SpeedButton1 = nullptr; // 清理
    QPushButton *SpeedButton2 = nullptr; // 取消

private:
    static DateRangeConfig clearConfig();
    bool clear(const QDate &from, const QDate &to);

    TListWindow &m_list;
};
