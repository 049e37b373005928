#pragma once

#include "GridColumn.h"
#include "Prompter.h"

#include <QDialog>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class Database;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class RecordGrid;
class RecordListModel;

struct PickListConfig {
    QString objectName;
    QString caption;
    QString statement; // the rows offered, in their order
    QVariantList values;
    std::vector<GridColumn> columns;
    QStringList filterFields; // fields the typed text is looked for in; empty: the visible columns
    QString filterName = QStringLiteral("Edit1");
    QString filterCaption = QStringLiteral("查找");
    QString gridName = QStringLiteral("dxDBGrid1");
    QString chooseName = QStringLiteral("BitBtn1");
    QString chooseCaption = QStringLiteral("选择");
    QString cancelName = QStringLiteral("BitBtn2");
    QString cancelCaption = QStringLiteral("取消");
    Prompter::Message emptyMessage = Prompter::Message::warning(QStringLiteral("数据为空，没有可以选择的对象！"));
    QSize size{360, 420};
};

// A small list to choose one row from (a rule, a unit, a category): typing narrows it to the rows that
// contain the text, Down goes into the list, Enter or a double click chooses.
class TPickList : public QDialog {
    Q_OBJECT
public:
    TPickList(Database &db, Prompter &prompter, PickListConfig config, QWidget *parent = nullptr);

    // Opens the list modally; the chosen row, or nothing when given up.
    static std::optional<QSqlRecord> choose(Database &db, Prompter &prompter, PickListConfig config,
                                            QWidget *parent = nullptr);

    QLineEdit *filterEdit() const { return m_filter; }
    RecordGrid *grid() const { return m_grid; }
    QPushButton *chooseButton() const { return m_choose; }
    // Rows shown after the filter.
    int visibleRows() const;
    const std::optional<QSqlRecord> &chosen() const { return m_chosen; }

public Q_SLOTS:
    void setFilterText(const QString &text);
    void chooseCurrent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Prompter &m_prompter;
    PickListConfig m_config;
    RecordListModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    RecordGrid *m_grid = nullptr;
    QLineEdit *m_filter = nullptr;
    QPushButton *m_choose = nullptr;
    std::optional<QSqlRecord> m_chosen;
};
