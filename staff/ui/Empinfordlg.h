#pragma once

#include "EmployeeStore.h"

#include <QDialog>
#include <QSqlRecord>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Temployeedlg;

// The employee editor of the staff list, in the mode the list opened it with (its EditMode). It is
// not modal and frees itself when it closes.
class Tempinfordlg : public QDialog {
    Q_OBJECT
public:
    explicit Tempinfordlg(Temployeedlg &list);
    ~Tempinfordlg() override;

    bool isModifying() const { return m_modify; }
    // Add mode: an empty row with the next number, the name focused.
    void startNew();
    // Modify mode: the stored row of the list's current employee.
    void load(const QSqlRecord &listRow);
    void focusName();
    // "保存" enabled with true, "下一条" with false.
    void ButtonFlag(bool flag);

    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Edit1 = nullptr; // 员工编号, read-only
    QLineEdit *DBEdit2 = nullptr; // 姓名
    QComboBox *ComboBox2 = nullptr; // 性别
    QComboBox *ComboBox1 = nullptr; // 类型
    QLineEdit *DBEdit3 = nullptr; // 联系方式
    QPlainTextEdit *DBMemo1 = nullptr; // 备注
    QCheckBox *CheckBox1 = nullptr; // 添加考勤密码 / 修改考勤密码
    QLineEdit *Edit2 = nullptr; // 考勤密码
    QLineEdit *Edit3 = nullptr; // 确认密码
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn3 = nullptr; // 下一条
    QPushButton *BitBtn2 = nullptr; // 退出 / 取消

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn3Click();
    void CheckBox1Click();

private:
    EmployeeStore store();
    EmployeeStore::Draft draft() const;
    void fillDuties();
    QWidget *widgetOf(EmployeeStore::Field field) const;

    Temployeedlg &m_list;
    bool m_modify = false;
    QString m_number; // the modified employee's key
};
