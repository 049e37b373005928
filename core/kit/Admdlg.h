#pragma once

#include "OperatorStore.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QToolButton;
struct Services;

// The operators window: operators with their rights are added, edited and deleted here. Browsing
// and editing layouts; the rights list follows the columns of 管理员设置.
class TAdmdlg : public QDialog {
    Q_OBJECT
public:
    explicit TAdmdlg(Services &services, QWidget *parent = nullptr);

    // The number made for the operator being added.
    QString NewNumber;

    bool isEditing() const { return m_state != State::Browsing; }
    // The operator of the grid's current row; empty without one.
    OperatorStore::Entry currentEntry() const;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr; // 添加
    QToolButton *ToolButton2 = nullptr; // 修改
    QToolButton *ToolButton3 = nullptr; // 删除
    QToolButton *ToolButton5 = nullptr; // 保存
    QToolButton *ToolButton6 = nullptr; // 取消
    QToolButton *ToolButton8 = nullptr; // 退出
    QGroupBox *GroupBox1 = nullptr; // 基本设置
    QLineEdit *Edit1 = nullptr; // 编号
    QLineEdit *Edit2 = nullptr; // 登陆人员
    QLineEdit *Edit3 = nullptr; // 口令
    QLineEdit *Edit4 = nullptr; // 确认口令
    QTableView *DBGrid1 = nullptr;
    QGroupBox *GroupBox2 = nullptr; // 权限类型
    QList<QCheckBox *> rightBoxes; // one per right, named after its column

public Q_SLOTS:
    void FormShow();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton8Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Browsing, Adding, Modifying };
    void enterBrowsing();
    void enterEditing(State state);
    // Refills the grid and makes the operator `select` (or the row at `fallbackRow`) current.
    void reload(const OperatorStore::Entry &select = {}, int fallbackRow = 0);
    void showCurrentRow();
    int currentRow() const;
    QStringList tickedRights() const;
    QWidget *fieldWidget(OperatorStore::Field field) const;

    Services &m_services;
    OperatorStore m_store;
    QStandardItemModel *m_model = nullptr;
    State m_state = State::Browsing;
    OperatorStore::Entry m_editing; // the row being modified
};
