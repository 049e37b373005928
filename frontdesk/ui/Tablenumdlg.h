#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;
class Board;

// The table-name dialog: an action started with no table selected asks for the table's name,
// selects it on the board and runs the action again.
class Ttablenumdlg : public QDialog {
    Q_OBJECT
public:
    Ttablenumdlg(Board &main, Prompter &prompter, QWidget *parent = nullptr);

    // The action to run once the table is selected: 1 open, 2 add/return, 3 checkout, 4 change,
    // 5 reserve, 6 cancel the reservation, 7 cancel the bill.
    int ActionMode = 0;

    // The menu action that `mode` runs; empty for a mode outside 1..7.
    static QString actionName(int mode);

    QLineEdit *Edit1 = nullptr; // the table's name
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    Board &m_main;
    Prompter &m_prompter;
};
