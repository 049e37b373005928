#pragma once

#include <QDialog>

class AppContext;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class RecordGrid;
class RecordListModel;
class Board;

// Reserves the board's free table for a customer at a day and a time. Nothing is written before the
// cashier confirms; the confirmation reserves the table and stores the reservation in one command.
class Tprearrangedlg : public QDialog {
    Q_OBJECT
public:
    // `main` is the board that shows the reserved table and tells the peers; null in tests.
    Tprearrangedlg(AppContext &context, const QString &tableName, Board *main, QWidget *parent = nullptr);

    // A reservation was stored.
    bool Reserved = false;

    void SpeedButton1Click(); // 预定
    void SpeedButton2Click(); // 添加顾客信息
    void Edit1Change(); // the filter

    QGroupBox *GroupBox1 = nullptr; // 台位信息
    QLabel *DBText1 = nullptr; // 名称
    QLabel *DBText2 = nullptr; // 座位数
    QLabel *Label5 = nullptr; // today
    QLineEdit *Edit1 = nullptr; // 输入过滤条件
    RecordGrid *DBGrid1 = nullptr; // customers
    QGroupBox *GroupBox2 = nullptr; // 顾客基本信息
    QLabel *DBText3 = nullptr; // 顾客名
    QLabel *DBText4 = nullptr; // 性别
    QLabel *DBText5 = nullptr; // 联系电话
    QLabel *DBText6 = nullptr; // 类型
    QDateEdit *DateTimePicker1 = nullptr; // 定用日期
    QTimeEdit *DateTimePicker2 = nullptr; // 定用时间
    QPushButton *SpeedButton1 = nullptr; // 预定
    QPushButton *SpeedButton2 = nullptr; // 添加顾客信息
    QPushButton *SpeedButton3 = nullptr; // 取消

private:
    // Runs the customer statement of the filter; false after a failure.
    bool loadCustomers();
    void showCurrentCustomer();

    AppContext &m_context;
    Board *m_main;
    QString m_tableName;
    RecordListModel *m_customers = nullptr;
};
