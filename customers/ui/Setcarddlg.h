#pragma once

#include <QDialog>

class AppContext;
class QPushButton;
class QRadioButton;

// The serial port of the member card reader; the login opens the reader there.
class Tsetcarddlg : public QDialog {
    Q_OBJECT
public:
    explicit Tsetcarddlg(AppContext &context, QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr; // COM1 .. COM4
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 取消

    // The port chosen, 1 to 4; 0 when none is.
    int checkedPort() const;

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

private:
    QRadioButton *radio(int port) const;
    AppContext &m_context;
};
