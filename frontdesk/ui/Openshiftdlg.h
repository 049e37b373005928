#pragma once

#include <QDialog>

#include <functional>

class AppContext;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Switches the shift feature on or off and chooses how each cash period starts.
class Topenshiftdlg : public QDialog {
    Q_OBJECT
public:
    // `restartProgram` ends the program and starts it again (switching the feature on).
    Topenshiftdlg(AppContext &context, std::function<void()> restartProgram, QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr; // 关闭交班功能
    QRadioButton *RadioButton2 = nullptr; // 开启交班功能
    QRadioButton *RadioButton3 = nullptr; // a new amount after each settlement
    QRadioButton *RadioButton4 = nullptr; // a fixed amount
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setPolicyEnabled(bool on);
    AppContext &m_context;
    std::function<void()> m_restartProgram;
};
