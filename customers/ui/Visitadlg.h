#pragma once

#include <QDialog>
#include <QSqlRecord>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Tvisitdlg;

// Adds visits one after the other, or changes the one the list had current.
class Tvisitadlg : public QDialog {
    Q_OBJECT
public:
    explicit Tvisitadlg(Tvisitdlg &list);

    // "edit" when opened by "修改", empty otherwise.
    QString Mode;

    QLineEdit *dxDBEdit1 = nullptr; // 客户名称
    QRadioButton *RadioButton1 = nullptr; // 男
    QRadioButton *RadioButton2 = nullptr; // 女
    QDateEdit *dxDBDateEdit1 = nullptr; // 回访日期; its lowest date stands for none
    QLineEdit *dxTimeEdit1 = nullptr; // 回访时间
    QPlainTextEdit *dxDBMemo1 = nullptr; // 客户意见
    QPushButton *BitBtn1 = nullptr; // 下一条
    QPushButton *BitBtn2 = nullptr; // 保存
    QPushButton *BitBtn3 = nullptr; // 退出 / 取消

    // "下一条" on and "保存" off when true, the reverse when false.
    void ButtonFlag(bool flag);
    void ResetSex();
    // A new, empty visit.
    void startNew();
    // The stored visit to change.
    void load(const QSqlRecord &visit);

    void BitBtn1Click();
    void BitBtn2Click();

private:
    Tvisitdlg &m_list;
    qint64 m_id = 0;
};
