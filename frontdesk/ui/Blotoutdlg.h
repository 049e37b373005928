#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Board;

// The rules checkout applies: rounding-off limit, display precision of money and quantities, and
// the service charge. Saving hands the masks to the main window at once.
class Tblotoutdlg : public QDialog {
    Q_OBJECT
public:
    // `board` takes the masks once saved; null without a board.
    explicit Tblotoutdlg(AppContext &context, QWidget *parent = nullptr, Board *board = nullptr);

    QLineEdit *Edit1 = nullptr; // rounding-off limit
    QLineEdit *Edit2 = nullptr; // fixed service charge
    QLineEdit *Edit3 = nullptr; // service charge percentage
    QRadioButton *RadioButton1 = nullptr; // 精确到元
    QRadioButton *RadioButton2 = nullptr; // 精确到角
    QRadioButton *RadioButton3 = nullptr; // 精确到分
    QRadioButton *RadioButton4 = nullptr; // fixed amount
    QRadioButton *RadioButton5 = nullptr; // percentage
    QRadioButton *RadioButton6 = nullptr; // 无小数位
    QRadioButton *RadioButton7 = nullptr; // 一位小数
    QRadioButton *RadioButton8 = nullptr; // 两位小数
    QCheckBox *CheckBox1 = nullptr; // 启用服务费
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 重置
    QPushButton *BitBtn3 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void CheckBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void enableService(bool on);
    void focusEntry(QLineEdit *entry);
    bool refuse(const QString &text, QLineEdit *entry);

    AppContext &m_context;
    Board *m_board;
    Prompter &m_prompter;
    QList<QRadioButton *> m_money;
    QList<QRadioButton *> m_quantity;
};
