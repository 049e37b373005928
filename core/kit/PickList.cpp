/*
 * Builds a modal chooser: a filter line edit over a RecordGrid that shows a RecordListModel
 * through a case-insensitive "contains" proxy. The constructor loads the configured statement
 * once, and runGuarded is handed m_model->close() for a failed load. After that, typing only
 * re-filters the rows already held and makes the first visible row current. Choosing maps the
 * proxy row back to its source row, keeps that record in m_chosen and accepts; choose() wraps
 * construction, exec and the result. Key presses from both the filter and the grid pass through
 * eventFilter, so the arrows walk the list while the filter keeps the focus, and Enter chooses
 * from either.
 */
#include "PickList.h"

#include "CommandGuard.h"
#include "Database.h"
#include "Errors.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Keeps the rows that contain the text in any of the filter columns.
class ContainsFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Source-model column numbers that are searched, in filter-field order; the constructor fills
    // them. While this is empty, no row passes once the text is non-empty.
    std::vector<int> columns;
    QString text;

    void setText(const QString &t)
    {
        text = t;
        // Re-runs filterAcceptsRow over every source row; without it the proxy would keep showing
        // the rows of the previous text.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // No text shows every row.
        if (text.isEmpty())
            return true;
        for (int c : columns) {
            // Matches the display text that RecordListModel::data formats, not the raw value; a
            // Check column displays nothing, so it never matches.
            const QString value = sourceModel()->index(row, c, parent).data(Qt::DisplayRole).toString();
            if (value.contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

} // namespace

TPickList::TPickList(Database &db, Prompter &prompter, PickListConfig config, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_config(std::move(config))
{
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(m_config.filterName);
    m_filter->setClearButtonEnabled(true);
    // Lets Up, Down and Enter typed in the filter reach TPickList::eventFilter before the line
    // edit handles them.
    m_filter->installEventFilter(this);
    auto *filterLabel = new QLabel(m_config.filterCaption, this);
    filterLabel->setBuddy(m_filter);

    m_model = new RecordListModel(m_config.columns, this);
    auto *proxy = new ContainsFilter(this);
    m_proxy = proxy;
    proxy->setSourceModel(m_model);
    m_grid = new RecordGrid(m_config.gridName, this);
    // The grid displays the proxy but keeps m_model, which it needs to look up the configured
    // columns.
    m_grid->setRecordModel(m_model, proxy);
    runGuarded(
        m_prompter, [&] { m_model->load(db, m_config.statement, m_config.values); }, [this] { m_model->close(); });
    // Must follow the load, because applyColumns looks the fields up in the loaded query's record.
    m_grid->applyColumns();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // With no filterFields and visible columns "code" and "name", the text is searched in those
    // two; a field that the query lacks (fieldIndex −1) is dropped without notice.
    QStringList fields = m_config.filterFields;
    if (fields.isEmpty())
        for (const GridColumn &c : m_config.columns)
            if (c.visible)
                fields << c.field;
    for (const QString &f : fields)
        if (const int c = m_model->fieldIndex(f); c >= 0)
            proxy->columns.push_back(c);
    // Puts the first row current; on an empty list moveTo does nothing.
    m_grid->moveTo(0);
    // The grid is watched too, so Enter inside the list also chooses.
    m_grid->installEventFilter(this);

    m_choose = new QPushButton(m_config.chooseCaption, this);
    m_choose->setObjectName(m_config.chooseName);
    m_choose->setDefault(true);
    auto *cancel = new QPushButton(m_config.cancelCaption, this);
    cancel->setObjectName(m_config.cancelName);

    auto *top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(m_filter, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(m_config.size);

    // Every keystroke re-filters the held rows; nothing is read from the database again.
    connect(m_filter, &QLineEdit::textChanged, this, &TPickList::setFilterText);
    connect(m_choose, &QPushButton::clicked, this, &TPickList::chooseCurrent);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TPickList::chooseCurrent);
    // Typing narrows the list at once, with no click into the filter first.
    m_filter->setFocus();
}

std::optional<QSqlRecord> TPickList::choose(Database &db, Prompter &prompter, PickListConfig config, QWidget *parent)
{
    // The picker lives on the stack, and exec blocks until accept or reject. m_chosen is set only
    // by chooseCurrent, so cancelling or closing returns an empty optional.
    TPickList picker(db, prompter, std::move(config), parent);
    picker.exec();
    return picker.chosen();
}

int TPickList::visibleRows() const
{
    return m_proxy->rowCount();
}

void TPickList::setFilterText(const QString &text)
{
    // Trimmed, so " abc " filters like "abc" and text of spaces alone shows every row. moveTo(0)
    // follows because the old current row may have been filtered away.
    static_cast<ContainsFilter *>(m_proxy)->setText(text.trimmed());
    m_grid->moveTo(0);
}

void TPickList::chooseCurrent()
{
    // A proxy row, since the grid displays the proxy.
    const int row = m_grid->currentRow();
    if (visibleRows() == 0 || row < 0) {
        // The dialog stays open after the message, so the user can change the filter or cancel.
        m_prompter.ask(m_config.emptyMessage);
        return;
    }
    // record() takes source rows: proxy row 0 may be source row 5 once filtered.
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(row, 0));
    m_chosen = m_model->record(source.row());
    accept();
}

bool TPickList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only from the filter; inside the grid the arrows keep QTableView's own handling.
        if (watched == m_filter && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // The filter keeps the focus; the arrows walk the narrowed list.
            const int row = m_grid->currentRow();
            // moveTo clamps the row: Up on row 0 stays on 0, and with no current row (−1) Down
            // goes to 0.
            m_grid->moveTo(row + (key->key() == Qt::Key_Down ? 1 : -1));
            return true;
        }
        // Return or Enter from the filter or the grid is consumed here, so neither the line edit
        // nor the view handles it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
