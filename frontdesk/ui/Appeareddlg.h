#pragma once

#include <QDialog>

#include <optional>

class AppContext;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordGrid;
class RecordListModel;
class Board;

// Seats a reservation: the reserved table gets a new bill, as F3 opens one on a free table, and the
// ordering window opens for it.
class Tappeareddlg : public QDialog {
    Q_OBJECT
public:
    // `main` is the board that opens the ordering window and tells the peers; null in tests.
    Tappeareddlg(AppContext &context, Board *main, QWidget *parent = nullptr);

    void SpeedButton1Click(); // 入座
    void SpeedButton3Click(); // search by the customer number

    QLineEdit *Edit1 = nullptr; // 顾客编号
    QPushButton *SpeedButton3 = nullptr;
    QGroupBox *GroupBox1 = nullptr; // 预定信息
    QLabel *DBText1 = nullptr; // 台位编号
    QLabel *DBText2 = nullptr; // 预定日期
    QLabel *DBText3 = nullptr; // 定用日期
    QLabel *Label6 = nullptr; // 定用时间
    RecordGrid *DBGrid1 = nullptr;
    QPushButton *SpeedButton1 = nullptr; // 入座
    QPushButton *SpeedButton2 = nullptr; // 取消

private:
    void load(const std::optional<QString> &customerNo);
    void showCurrentRow();

    AppContext &m_context;
    Board *m_main;
    RecordListModel *m_rows = nullptr;
    std::optional<QString> m_customer; // the search shown, if any
};
