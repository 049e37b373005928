#pragma once

#include "ListWindow.h"

class QLabel;
class AppContext;

// The dish list (菜品录入): the menu by number, with its editor, search and printed menu.
class TMInputdlg : public TListWindow {
    Q_OBJECT
public:
    explicit TMInputdlg(AppContext &context, QWidget *parent = nullptr);

    // 0 when the editor was opened by "添加", 1 by "修改"; the editor reads it.
    int EditMode = 0;
    // The number offered to the dish being added.
    QString NewNumber;

    QLabel *footer = nullptr; // "合计菜品:0种" under the number column

    static QString allStatement();

    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton5Click(); // 查找
    void ToolButton6Click(); // 全部
    void ToolButton9Click(); // 打印菜单
    // Back to the row of a number after the editor saved it.
    void moveToNumber(const QString &number);

private:
    void updateFooter();
    void titleClicked(int section);

    int m_sortSection = -1;
    bool m_descending = false;
};
