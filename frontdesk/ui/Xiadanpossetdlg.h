#pragma once

#include "PrinterList.h"

#include <QDialog>

class Prompter;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class AppContext;

// Where this workstation's kitchen tickets go: raw to a ticket printer port, or to the system
// printers ticked here (which become the workstation's ticket printers), and the paper width.
class Txiadanpossetdlg : public QDialog {
    Q_OBJECT
public:
    explicit Txiadanpossetdlg(AppContext &context, QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr; // COM1 .. RadioButton6 LPT2
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton7 = nullptr; // 普通打印机
    QRadioButton *RadioButton8 = nullptr; // POS打印机
    QRadioButton *RadioButton9 = nullptr; // 58 mm
    QRadioButton *RadioButton10 = nullptr; // 76 mm
    QTreeWidget *ListView1 = nullptr;
    QPushButton *Button1 = nullptr; // 打印测试
    QPushButton *BitBtn1 = nullptr; // 保存退出
    QPushButton *BitBtn2 = nullptr; // 取消退出

    // The ticked port's name.
    QString checkedPort() const { return PrinterList::checkedPort(m_ports); }

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void BitBtn1Click();

private:
    void applyOutputKind();
    QString workstation() const;

    AppContext &m_context;
    Prompter &m_prompter;
    QList<QRadioButton *> m_ports;
};
