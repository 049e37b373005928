#pragma once

#include "WarehouseLists.h"

#include <QDialog>

#include <array>

class CommandBar;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class RecordGrid;
class RecordListModel;
struct Services;

// The basic lists of the warehouse: warehouses, stock units and goods types, one tab each, every tab
// a one-column editor. The three tabs share one layout: editing on one tab locks the others' lists.
class Tdeportdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tdeportdlg(Services &services, QWidget *parent = nullptr);

    // One tab: its buttons 添加 / 修改 / 删除 / 保存 / 取消 / 退出, entry field, grid and query.
    struct Sheet {
        WarehouseLists::List list = WarehouseLists::List::Warehouses;
        QWidget *page = nullptr;
        CommandBar *toolBar = nullptr;
        QToolButton *add = nullptr;
        QToolButton *modify = nullptr;
        QToolButton *remove = nullptr;
        QToolButton *save = nullptr;
        QToolButton *cancel = nullptr;
        QToolButton *quit = nullptr;
        QLabel *label = nullptr;
        QLineEdit *entry = nullptr;
        RecordGrid *grid = nullptr;
        RecordListModel *query = nullptr;
        enum class Pending { None, Adding, Modifying } pending = Pending::None;
        qint64 pendingId = 0;
        QMetaObject::Connection rowWatch;
    };

    QTabWidget *PageControl1 = nullptr;
    Sheet &sheet(WarehouseLists::List list) { return m_sheets[std::size_t(list)]; }
    Sheet &currentSheet();
    bool isEditing() const { return m_editing; }

    // The layout of all three tabs: browse (添加, 修改, 删除 and the grids on) or edit (保存, 取消 on).
    void Buttonflag(bool browse);

public Q_SLOTS:
    void PageControl1Change();
    void ToolButton8Click(); // the three "退出"

private:
    void build(Sheet &s, WarehouseLists::List list, int firstButton, const QString &caption,
               const QString &fieldCaption, const QString &columnCaption);
    void addClick(Sheet &s);
    void modifyClick(Sheet &s);
    void deleteClick(Sheet &s);
    void saveClick(Sheet &s);
    void cancelClick(Sheet &s);
    void cancelPending(Sheet &s);
    // Reopens the tab's query and makes the row with `name` current (else the row at `row`).
    void reopen(Sheet &s, int row, const QString &name = QString());
    void showCurrent(Sheet &s);

    Services &m_services;
    std::array<Sheet, 3> m_sheets;
    bool m_editing = false;
};
