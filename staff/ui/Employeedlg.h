#pragma once

#include "ListWindow.h"

#include <QPointer>

class Tempinfordlg;

// The staff list. Its editor is not modal, so the list stays usable while an employee is entered.
class Temployeedlg : public TListWindow {
    Q_OBJECT
public:
    explicit Temployeedlg(AppContext &context, QWidget *parent = nullptr);
    ~Temployeedlg() override;

    // The mode in which the editor was opened: 0 add, 1 modify. The editor reads it.
    int EditMode = 0;
    // The open editor; null when there is none.
    Tempinfordlg *editor() const;
    // After a save: the full list again, with `number` the current row when it is given.
    void showSaved(const QString &number = QString());

public Q_SLOTS:
    void ToolButton13Click(); // 添加
    void ToolButton14Click(); // 修改
    void ToolButton2Click(); //  查询

private:
    Tempinfordlg *newEditor();

    QPointer<Tempinfordlg> m_editor;
};
