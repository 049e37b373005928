#pragma once

#include "DishStore.h"

#include <QDialog>
#include <QSqlRecord>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordGrid;
class RecordListModel;
class AppContext;
class TMInputdlg;

// The dish editor (菜品信息设置), opened by the dish list's "添加" and "修改". Recipe rows added while
// it is open stay unsaved until the dish is saved; however it closes, those still unsaved go.
class TMInfordlg : public QDialog {
    Q_OBJECT
public:
    TMInfordlg(AppContext &context, TMInputdlg &list, QWidget *parent = nullptr);
    ~TMInfordlg() override;

    // A new row with the number offered.
    void startAdding(const QString &number);
    // The list's current dish in edit.
    void startModifying(const QSqlRecord &dish);

    bool isModifying() const { return !m_original.isEmpty(); }
    QString dishNumber() const;
    QString fullName() const;
    // The recipe editor's "[F6]完成".
    void setUnitCost(Money cost);
    void reloadRecipe();

    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *DBEdit1 = nullptr; // 菜品编号
    QLineEdit *DBEdit2 = nullptr; // 菜品全名
    QToolButton *SpeedButton1 = nullptr; // stock goods picker
    QLineEdit *DBEdit3 = nullptr; // 菜品简称
    QComboBox *ComboBox2 = nullptr; // 大类
    QComboBox *ComboBox1 = nullptr; // 单位
    QComboBox *ComboBox3 = nullptr; // 小类
    QLineEdit *dxCurrencyEdit1 = nullptr; // 单位成本
    QLineEdit *DBEdit4 = nullptr; // 销售单价
    QCheckBox *CheckBox1 = nullptr; // 本菜品不参与打折优惠
    QPushButton *BitBtn4 = nullptr; // 添加菜品成分
    RecordGrid *DBGridEh1 = nullptr; // the recipe rows
    RecordListModel *recipeModel = nullptr;
    QPushButton *BitBtn3 = nullptr; // 下一条
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 退出 / 取消

    void SpeedButton1Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn2Click();

    void done(int result) override;

private:
    void fillLists();
    void followName();
    QWidget *widgetOf(DishStore::Field field) const;
    void discardUnsaved();

    AppContext &m_context;
    TMInputdlg &m_list;
    QString m_original; // number of the dish being changed; empty for a new one
    QString m_recipeNumber; // the number whose recipe rows are shown (and cleaned up)
    bool m_discarded = false;
};
