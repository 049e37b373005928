#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QLineEdit;
class QPushButton;

// The points rule: every Edit1 yuan spent earn Edit2 points.
class Tjifenshezhidlg : public QDialog {
    Q_OBJECT
public:
    explicit Tjifenshezhidlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 每消费 ... 元
    QLineEdit *Edit2 = nullptr; // 积 ... 分
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

private:
    AppContext &m_context;
    Prompter &m_prompter;
};
