#pragma once

#include "ListWindow.h"

class QGroupBox;
class QLabel;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class AppContext;

// The set-meal list (套菜设置): set meals by number over the members of the current one.
class TSetDishdlg : public TListWindow {
    Q_OBJECT
public:
    explicit TSetDishdlg(AppContext &context, QWidget *parent = nullptr);

    // The number offered to the set meal being added; the new-set-meal editor reads it.
    QString NewCode;

    QGroupBox *GroupBox1 = nullptr; // 套菜库, around DBGrid1
    QGroupBox *GroupBox2 = nullptr; // captioned with the current set meal's name
    QTableView *DBGrid2 = nullptr; // the current set meal's members
    QStandardItemModel *memberModel = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *countLabel = nullptr; // "3条"

    static QString allStatement();

    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton5Click(); // 查找
    void ToolButton6Click(); // 全部
    void ToolButton8Click(); // Excel导出
    void UpdateNavState();
    // Back to the row of a number after an editor saved it.
    void moveToNumber(const QString &number);

private:
    void currentChanged();
};
