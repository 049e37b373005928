#pragma once

#include "ListWindow.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// The clean-up by days of the shift, settlement and expense lists: `Mode` names the list that opened
// it and so the table it deletes from.
class Tshiftcleardlg : public QDialog {
    Q_OBJECT
public:
    explicit Tshiftcleardlg(TListWindow &list);

    // The toolbar the three lists share: "查找" (`find`), "刷新", "数据清理" (this window with `mode`),
    // the moves, "Excel", "打印报表" and "退出".
    static std::vector<ListCommand> listCommands(std::function<void(TListWindow &)> find, const QString &mode);

    // A band captioned `band` over the list's grid and, under it, the sum of the money column
    // `column` through `totalFormat`, following every reload of the list.
    struct BandAndTotal {
        QLabel *band = nullptr;
        QLabel *footer = nullptr;
    };
    static BandAndTotal addBandAndTotal(TListWindow &list, const QString &band, const QString &column,
                                        const QString &totalFormat);

    QString Mode; // "交班记录明细", "结款记录明细" or "支出入帐"
    QGroupBox *GroupBox1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr; // 从
    QDateEdit *DateTimePicker2 = nullptr; // 到
    QPushButton *SpeedButton1 = nullptr;  // 清理
    QPushButton *SpeedButton2 = nullptr;  // 取消

public Q_SLOTS:
    void SpeedButton1Click();

private:
    TListWindow &m_list;
};
