#pragma once

#include "SetMealStore.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QHBoxLayout;
class AppContext;
class TSetDishdlg;

// What the two set-meal editors share: the set meal's fields, the dish list to pick from, the
// members chosen, "保存" and "取消".
class SetMealEditor : public QDialog {
    Q_OBJECT
public:
    SetMealEditor(AppContext &context, TSetDishdlg &list, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // 套菜信息
    QLineEdit *DBEdit1 = nullptr; // 套菜编号
    QLineEdit *DBEdit4 = nullptr; // 单价
    QLineEdit *DBEdit5 = nullptr; // 成本单价
    QLineEdit *DBEdit2 = nullptr; // 套菜名称
    QPlainTextEdit *DBMemo1 = nullptr; // 备注
    QLineEdit *DBEdit3 = nullptr; // 套菜简称 (套菜简名)
    QListWidget *CheckListBox1 = nullptr; // dishes to pick, with check boxes
    QGroupBox *RadioGroup1 = nullptr; // 菜品显示方式
    QRadioButton *RadioButton1 = nullptr; // 全部显示
    QRadioButton *RadioButton2 = nullptr; // 分类显示
    QComboBox *ComboBox1 = nullptr; // 菜品大类
    QComboBox *ComboBox2 = nullptr; // 菜品小类
    QListWidget *ListBox1 = nullptr; // the members chosen
    QPushButton *BitBtn1 = nullptr; // 添加 (ticked dishes to the members)
    QPushButton *BitBtn2 = nullptr; // 删除 (selected members)
    QPushButton *BitBtn3 = nullptr; // 保存
    QPushButton *BitBtn4 = nullptr; // 取消

    // The members' dish numbers, in their order.
    QStringList memberNumbers() const;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    virtual bool isAdding() const = 0;
    // Writes the set meal and its members; a refusal is shown by the caller.
    virtual std::optional<SetMealStore::Refusal> post(SetMealStore &store, const SetMealStore::Draft &draft) = 0;
    // After a failed post: the dish list goes.
    virtual void saveFailed();

    SetMealStore::Draft draft() const;
    bool refuse(const std::optional<SetMealStore::Refusal> &refusal);
    void showDishes(const std::vector<SetMealStore::DishItem> &dishes);
    void showAllDishes();
    void addMember(const SetMealStore::DishItem &dish);
    // The dish list, the display choice, the look-ups (only with 分类显示), 添加, 删除 and 保存.
    void setPicking(bool on);
    QHBoxLayout *buttonRow() const { return m_buttons; }
    SetMealStore store();

    AppContext &m_context;
    TSetDishdlg &m_list;

private:
    void followName();
    void displayChanged();
    void bigChosen();
    void smallChosen();
    void fillLookups();

    QHBoxLayout *m_buttons = nullptr;
};
