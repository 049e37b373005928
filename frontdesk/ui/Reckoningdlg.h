#pragma once

#include <QDialog>

#include <functional>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The cash settlement: hands the whole drawer over, closes the shift and ends the program.
class Treckoningdlg : public QDialog {
    Q_OBJECT
public:
    // `endProgram` runs once the settlement is stored and told.
    Treckoningdlg(AppContext &context, std::function<void()> endProgram, QWidget *parent = nullptr);

    QLabel *Label5 = nullptr; // today
    QLabel *Label6 = nullptr; // current time
    QLabel *Label7 = nullptr; // drawer total
    QLabel *Label9 = nullptr; // bills of the shift
    QLineEdit *Edit1 = nullptr; // signature
    QPushButton *BitBtn1 = nullptr; // 结款
    QPushButton *BitBtn2 = nullptr; // 取消
    QTimer *Timer1 = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    AppContext &m_context;
    std::function<void()> m_endProgram;
};
