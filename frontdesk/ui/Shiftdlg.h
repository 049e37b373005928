#pragma once

#include "Shifts.h"

#include <QDialog>

class AppContext;
class Clock;
class QLabel;
class QPushButton;
class QTimer;

// The handover: shows the open shift's money and closes the shift, so that the next operator logs in.
class Tshiftdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tshiftdlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Label7 = nullptr; // operator
    QLabel *Label8 = nullptr; // shift opened at
    QLabel *Label9 = nullptr; // current time
    QLabel *Label10 = nullptr; // start amount
    QLabel *Label16 = nullptr; // collected
    QLabel *Label11 = nullptr; // withdrawn
    QLabel *Label12 = nullptr; // balance
    QLabel *Label14 = nullptr; // bills
    QPushButton *BitBtn1 = nullptr; // 交班(&S)
    QPushButton *BitBtn2 = nullptr; // 取消(&C)
    QTimer *Timer1 = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();
    // The figures of this workstation's open shift; none (after telling why) when they cannot be read
    // or there is no open shift.
    static std::optional<Shifts::Figures> readOpenShift(AppContext &context);
    // Shows the clock's time of day in `label` every second once started.
    static QTimer *clockTimer(QWidget *owner, const Clock &clock, QLabel *label);
    // The shift was handed over: the main window closes for the next login.
    bool handedOver() const { return m_handedOver; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    AppContext &m_context;
    bool m_handedOver = false;
};
