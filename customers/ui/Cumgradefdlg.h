#pragma once

#include "ListWindow.h"

#include <QPointer>

class QLabel;
class Tcustodlg;

// The customer list. Its editor is not modal, so the list stays usable while a customer is entered.
class Tcumgradefdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tcumgradefdlg(AppContext &context, QWidget *parent = nullptr);
    ~Tcumgradefdlg() override;

    // The mode in which the editor was opened: 0 add, 1 modify. The editor reads it.
    int EditMode = 0;
    // The open editor; null when there is none.
    Tcustodlg *editor() const;
    // After a save: the full list again, with `number` the current row when it is given.
    void showSaved(const QString &number = QString());
    // The footer: "合计:", the count of customers and the sums of balance and points.
    QLabel *footer() const { return m_footer; }

public Q_SLOTS:
    void ToolButton13Click(); // 添加
    void ToolButton14Click(); // 修改
    void ToolButton2Click(); //  查询

private:
    Tcustodlg *newEditor();
    void updateFooter();
    void placeBands();

    QPointer<Tcustodlg> m_editor;
    QLabel *m_footer = nullptr;
    QWidget *m_bands = nullptr;
    std::vector<QLabel *> m_bandLabels;
};
