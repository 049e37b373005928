#pragma once

#include <QDateTime>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct Services;

// velmar's one window, in which employees clock in and out. The date, weekday and time all follow
// the services' clock every second, and a punch books one reading of it. Without a database (the
// reason given at creation) the window says so once, shows the reason and offers no punch.
class Tcheckworkdlg : public QWidget {
    Q_OBJECT
public:
    explicit Tcheckworkdlg(Services &services, const QString &connectionFailure = QString(), QWidget *parent = nullptr);

    bool connected() const { return m_failure.isEmpty(); }

    QGroupBox *GroupBox1 = nullptr; // 当前日期时间
    QLabel *Label1 = nullptr; // the date, each part followed by 年, 月, 日
    QLabel *Label2 = nullptr; // the time, large
    QLabel *Label3 = nullptr; // the weekday
    QComboBox *ComboBox1 = nullptr; // 员工名称
    QLineEdit *Edit1 = nullptr; // 口    令
    QComboBox *ComboBox2 = nullptr; // 班    次
    QLabel *failureLabel = nullptr; // why there is no database
    QPushButton *BitBtn1 = nullptr; // 登记考勤
    QPushButton *BitBtn2 = nullptr; // 退出
    QTimer *Timer1 = nullptr;

    static QString dateText(const QDate &date);
    static QString weekdayText(const QDate &date);

public Q_SLOTS:
    void FormShow();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void showTime(const QDateTime &at);
    void fillEmployees();
    void fillShifts();

    Services &m_services;
    QString m_failure;
    bool m_failureSaid = false;
};
