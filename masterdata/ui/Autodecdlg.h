#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
struct Services;

// Where the stock deduction after checkout takes a sold dish's goods from: any warehouse, or the
// warehouse assigned to the dining area of the bill's table.
class Tautodecdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tautodecdlg(Services &services, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // 库存扣除选项
    QRadioButton *RadioButton1 = nullptr; // 随机库房扣除
    QRadioButton *RadioButton2 = nullptr; // 指定库房扣除
    QComboBox *ComboBox1 = nullptr; // 指定库房：
    QListWidget *ListView1 = nullptr; // 所属区域：, with check boxes
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 退出

    QStringList tickedAreas() const;

public Q_SLOTS:
    void RadioButton1Click();
    void RadioButton2Click();
    void ComboBox1Change();
    void BitBtn1Click();

private:
    void FormShow();
    void enableChoice(bool on);

    Services &m_services;
};
