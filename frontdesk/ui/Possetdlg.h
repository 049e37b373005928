#pragma once

#include "PrinterList.h"

#include <QDialog>

class AppContext;
class Prompter;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Where this workstation's receipts go: raw to a receipt printer port, or to the system printers
// ticked here (which become the workstation's receipt printers); the paper width, the cash drawer
// and the subtotals per big category.
class Tpossetdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tpossetdlg(AppContext &context, QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr; // COM1 .. RadioButton6 LPT2
    QRadioButton *RadioButton7 = nullptr; // 普通打印机
    QRadioButton *RadioButton8 = nullptr; // POS打印机
    QRadioButton *RadioButton9 = nullptr; // 58 mm
    QRadioButton *RadioButton10 = nullptr; // 76 mm
    QTreeWidget *ListView1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 买单后自动打开钱柜
    QCheckBox *CheckBox2 = nullptr; // 结帐单据打印小计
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
    void applyPrinterKind();
    QString workstation() const;

    AppContext &m_context;
    Prompter &m_prompter;
    QList<QRadioButton *> m_ports;
};
