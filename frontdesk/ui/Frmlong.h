#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class AppContext;

// How many lines a page of the system printers holds: a test page numbers its lines, and the
// last number on the first sheet is saved as the page length.
class Tfrmlong : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlong(AppContext &context, QWidget *parent = nullptr);

    QTreeWidget *ListView1 = nullptr;
    QLineEdit *Edit1 = nullptr; // 输入测试长度
    QPushButton *Button1 = nullptr; // 测试长度
    QPushButton *BitBtn1 = nullptr; // 保存退出
    QPushButton *BitBtn2 = nullptr; // 取消退出

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void BitBtn1Click();

private:
    AppContext &m_context;
    Prompter &m_prompter;
};
