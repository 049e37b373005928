#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;
class RecordGrid;
class RecordListModel;
class AppContext;
class TMInfordlg;

// The recipe editor (添加菜品成分): stock goods and quantities of the dish in the dish editor. Rows it
// adds stay unsaved until the dish is saved.
class Ttaocandlg : public QDialog {
    Q_OBJECT
public:
    Ttaocandlg(AppContext &context, TMInfordlg &editor, QWidget *parent = nullptr);

    QString DishNo; // the dish whose recipe is edited, from the editor's number field

    QLabel *cp_name = nullptr;
    RecordGrid *DBGridEh1 = nullptr; // 库存清单
    RecordListModel *stockModel = nullptr;
    QLineEdit *Edit1 = nullptr; // 名称/简码[F2]
    QLineEdit *Edit2 = nullptr; // 添加数量[F3]
    QToolButton *SpeedButton1 = nullptr; // [F4]添加
    RecordGrid *DBGridEh2 = nullptr; // 成分清单
    RecordListModel *recipeModel = nullptr;
    QToolButton *SpeedButton2 = nullptr; // [F5]删除
    QToolButton *SpeedButton3 = nullptr; // [F6]完成

    void F2Execute();
    void F3Execute();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

private:
    void filterStock();
    void reloadRecipe();

    AppContext &m_context;
    TMInfordlg &m_editor;
};
