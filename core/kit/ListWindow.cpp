/*
 * Implements a list dialog: a command bar built from ListWindowConfig, a RecordGrid over a
 * RecordListModel, and optional footers with a count or sums under chosen columns. Every statement
 * passes through showStatement, which either loads all rows into the model or, when paging is
 * configured, shows the first page through a PagedList whose row count and sums are settled later.
 * Toolbar buttons call run, which uses a command's own handler or the default action of its role.
 * The window is also the SearchTarget of a TFinderWindow through closeRows and showRows, and it
 * exports and prints the whole list rather than the shown page.
 */
#include "ListWindow.h"

#include "AppContext.h"
#include "CommandBar.h"
#include "CommandGuard.h"
#include "Database.h"
#include "DisplayFormat.h"
#include "Errors.h"
#include "Money.h"
#include "Placement.h"
#include "ReadSnapshot.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ReportPreview.h"
#include "Transaction.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Maps each command role to a standard style icon; Custom falls through to the file icon.
QStyle::StandardPixmap iconOf(ListCommand::Role role)
{
    using R = ListCommand::Role;
    switch (role) {
    case R::Add:
        return QStyle::SP_FileIcon;
    case R::Modify:
        return QStyle::SP_FileDialogDetailedView;
    case R::Delete:
        return QStyle::SP_TrashIcon;
    case R::Refresh:
        return QStyle::SP_BrowserReload;
    case R::Find:
        return QStyle::SP_FileDialogContentsView;
    case R::First:
        return QStyle::SP_MediaSkipBackward;
    case R::Prior:
        return QStyle::SP_MediaSeekBackward;
    case R::Next:
        return QStyle::SP_MediaSeekForward;
    case R::Last:
        return QStyle::SP_MediaSkipForward;
    case R::Excel:
        return QStyle::SP_DialogSaveButton;
    case R::Print:
        return QStyle::SP_FileDialogListView;
    case R::Exit:
        return QStyle::SP_DialogCloseButton;
    case R::Custom:
        break;
    }
    return QStyle::SP_FileIcon;
}

// A move never warns: it turns only to a page there is, and one taken away meanwhile leaves the page.
class QuietPrompter final : public Prompter {
public:
    // Every question is answered Ok without showing anything; it is handed to PagedList in place
    // of the window's prompter so that paging never stops on a message.
    Button ask(const Message &) override { return Ok; }
};

} // namespace

// The standard bar of twelve commands; the last field (true) puts a gap before Refresh, First,
// Excel and Exit, and the caption of Last is left to the caller.
std::vector<ListCommand> TListWindow::standardCommands(const QString &lastCaption)
{
    using R = ListCommand::Role;
    return {
        {R::Add, u"ToolButton13"_s, u" 添加 "_s, {}, false},    {R::Modify, u"ToolButton14"_s, u" 修改 "_s, {}, false},
        {R::Delete, u"ToolButton15"_s, u" 删除 "_s, {}, false}, {R::Refresh, u"ToolButton1"_s, u" 刷新 "_s, {}, true},
        {R::Find, u"ToolButton2"_s, u" 查询 "_s, {}, false},    {R::First, u"ToolButton4"_s, u"第一条"_s, {}, true},
        {R::Prior, u"ToolButton5"_s, u"上一条"_s, {}, false},   {R::Next, u"ToolButton6"_s, u"下一条"_s, {}, false},
        {R::Last, u"ToolButton7"_s, lastCaption, {}, false},    {R::Excel, u"ToolButton9"_s, u"Excel"_s, {}, true},
        {R::Print, u"ToolButton10"_s, u" 打印 "_s, {}, false},  {R::Exit, u"ToolButton12"_s, u" 退出 "_s, {}, true},
    };
}

// The records bar: Find and Refresh, Delete only when asked, then the cleanup command ToolButton1
// (whose handler the constructor takes from cleanUpCommand), the four moves, Excel, Print and
// Exit, with gaps before First, Excel and Exit.
std::vector<ListCommand> TListWindow::recordsCommands(bool withDelete)
{
    using R = ListCommand::Role;
    std::vector<ListCommand> c{
        {R::Find, u"ToolButton5"_s, u"查找"_s},
        {R::Refresh, u"ToolButton6"_s, u"刷新"_s},
    };
    if (withDelete)
        c.push_back({R::Delete, u"ToolButton2"_s, u"删除"_s});
    c.insert(c.end(),
             {
                 {R::Custom, u"ToolButton1"_s, u"数据清理"_s},
                 {R::First, u"ToolButton12"_s, u"第一条"_s, {}, true},
                 {R::Prior, u"ToolButton14"_s, u"上一条"_s},
                 {R::Next, u"ToolButton13"_s, u"下一条"_s},
                 {R::Last, u"ToolButton15"_s, u"最后一条"_s},
                 {R::Excel, u"ToolButton8"_s, u"Excel"_s, {}, true},
                 {R::Print, u"ToolButton9"_s, u"打印报表"_s},
                 {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
             });
    return c;
}

TListWindow::TListWindow(AppContext &context, ListWindowConfig config, QWidget *parent)
    : QDialog(parent), m_context(context), m_config(std::move(config))
{
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Without a full statement one is built from the table and order, e.g. table t and order id
    // give "select * from t order by id"; the opening statement then defaults to it.
    if (m_config.fullStatement.isEmpty()) {
        m_config.fullStatement = u"select * from "_s + m_config.table;
        if (!m_config.order.isEmpty())
            m_config.fullStatement += u" order by "_s + m_config.order;
    }
    if (m_config.openStatement.isEmpty())
        m_config.openStatement = m_config.fullStatement;
    // A paged list keeps its own sums, so every summed footer column and the money total column
    // are added to sums once each; listSum later finds a column's sum by its position in this
    // list.
    if (m_config.paged) {
        for (const ListWindowConfig::ColumnFooter &f : m_config.columnFooters)
            if (f.value == ListWindowConfig::ColumnFooter::Value::Sum && !m_config.sums.contains(f.column))
                m_config.sums << f.column;
        if (m_config.moneyTotal && !m_config.sums.contains(m_config.moneyTotal->column))
            m_config.sums << m_config.moneyTotal->column;
        m_list = std::make_unique<PagedList>(context.ADOConnection1(), m_config.sums);
    }
    // Commands come from the config when given, otherwise from one of the two standard bars.
    if (m_config.commands.empty()) {
        if (m_config.toolbar == ListWindowConfig::Toolbar::Records) {
            m_config.commands = recordsCommands(m_config.recordsDelete);
            for (ListCommand &c : m_config.commands)
                if (c.objectName == u"ToolButton1"_s)
                    c.handler = m_config.cleanUpCommand;
        } else {
            m_config.commands = standardCommands();
        }
    }

    m_toolBar = new CommandBar(u"ToolBar1"_s, this);
    for (const ListCommand &c : m_config.commands) {
        // A gap is never put before the first button.
        if (c.gapBefore && !m_buttons.empty())
            m_toolBar->addGap();
        QToolButton *b = m_toolBar->addCommand(c.objectName, c.caption, iconOf(c.role));
        m_buttons.emplace_back(c.role, b);
        // Each button captures its own copy of the command and runs it through run.
        connect(b, &QToolButton::clicked, this, [this, c] { run(c); });
    }

    m_model = new RecordListModel(m_config.columns, this);
    m_grid = new RecordGrid(m_config.gridName, this);
    m_grid->setRecordModel(m_model);
    // A double click runs the first command whose role equals doubleClick; Custom turns double
    // clicks off, and a role with no command on the bar does nothing.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_config.doubleClick == ListCommand::Role::Custom)
            return;
        for (const ListCommand &c : m_config.commands)
            if (c.role == m_config.doubleClick) {
                run(c);
                return;
            }
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar);
    if (!m_config.band.isEmpty()) {
        m_band = new QLabel(m_config.band, this);
        m_band->setObjectName(u"Band"_s);
        m_band->setAlignment(Qt::AlignCenter);
        m_band->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(m_band);
    }
    layout->addWidget(m_grid, 1);
    if (!m_config.columnFooters.empty()) {
        m_footerRow = new QWidget(this);
        m_footerRow->setObjectName(u"Footers"_s);
        for (const ListWindowConfig::ColumnFooter &f : m_config.columnFooters) {
            auto *l = new QLabel(m_footerRow);
            l->setObjectName(f.objectName);
            const bool count = f.value == ListWindowConfig::ColumnFooter::Value::Count;
            l->setAlignment((count ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // The pair keeps a pointer into m_config.columnFooters, which stays valid only while
            // that vector is left unchanged after construction.
            m_columnFooters.emplace_back(l, &f);
        }
        layout->addWidget(m_footerRow);
    }
    if (m_config.moneyTotal) {
        // The money total sits in the footer row when there is one, where placeFooters puts it
        // under its column; otherwise it is its own line under the grid.
        m_footer = new QLabel(m_footerRow ? m_footerRow : this);
        m_footer->setObjectName(u"Footer"_s);
        m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!m_footerRow) {
            m_footer->setContentsMargins(6, 2, 6, 2);
            layout->addWidget(m_footer);
        }
    }
    if (m_footerRow) {
        // The row is as tall as the first footer label plus 6 pixels; footers are placed again
        // whenever a column is resized, the header's geometry changes or the grid scrolls
        // sideways.
        m_footerRow->setFixedHeight(m_columnFooters.front().first->sizeHint().height() + 6);
        QHeaderView *header = m_grid->horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, &TListWindow::placeFooters);
        connect(header, &QHeaderView::geometriesChanged, this, &TListWindow::placeFooters);
        connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TListWindow::placeFooters);
    }
    if (m_footer || m_footerRow) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &TListWindow::updateFooters);
        connect(this, &TListWindow::totalsChanged, this, &TListWindow::updateFooters);
    }
    // AfterPagePainted gets settleTotals as its action; postSettle asks for it after a page is
    // shown, so the counting of a paged list follows the first page rather than delaying it.
    if (m_list)
        m_afterPage = new AfterPagePainted(*this, *m_grid->viewport(), [this] { settleTotals(); });
    resize(900, 600);
    if (m_config.maximised)
        maximise(*this);

    // The model's reset sets the footers.
    showStatement(m_config.openStatement);
    // When navStateOnOpen is set, the move buttons follow whether the opening statement gave rows.
    updateNavState();
}

// Fills each footer: a count shows listRows, a sum shows listSum of its column through
// DisplayFormat, and a footer with its own text function gets the raw value instead; unknown paged
// totals show an ellipsis.
void TListWindow::updateFooters()
{
    // Over the whole list, not the page; until it is counted the page shows alone.
    const bool known = totalsKnown();
    if (m_footer)
        m_footer->setText(known ? DisplayFormat::apply(Money::fromVariant(listSum(m_config.moneyTotal->column)),
                                                       m_config.moneyTotal->format)
                                : u"…"_s);
    for (const auto &[label, f] : m_columnFooters) {
        if (!known) {
            label->setText(u"…"_s);
            continue;
        }
        const bool count = f->value == ListWindowConfig::ColumnFooter::Value::Count;
        const QVariant value = count ? QVariant(listRows()) : listSum(f->column);
        if (f->text)
            label->setText(f->text(value));
        else if (count)
            label->setText(DisplayFormat::apply(double(listRows()), f->format));
        else
            label->setText(DisplayFormat::apply(Money::fromVariant(value), f->format));
    }
    // The texts changed width, so the labels are placed again.
    placeFooters();
}

// Puts each footer label under its column's header section, 3 pixels in from each edge, and hides
// it when the column is missing from the model or hidden.
void TListWindow::placeFooters()
{
    if (!m_footerRow)
        return;
    const QHeaderView *header = m_grid->horizontalHeader();
    // offset is the distance from the footer row's left edge to the grid viewport's left edge, so
    // a section position in viewport coordinates plus offset is a position in the row.
    const int offset = m_grid->viewport()->mapTo(this, QPoint(0, 0)).x() - m_footerRow->mapTo(this, QPoint(0, 0)).x();
    const auto under = [&](QLabel *label, const QString &field) {
        const int section = m_model->fieldIndex(field);
        if (section < 0 || header->isSectionHidden(section)) {
            label->hide();
            return;
        }
        int left = offset + header->sectionViewportPosition(section) + 3;
        int width = header->sectionSize(section) - 6;
        // A label wider than its column grows, and a right-aligned one grows leftwards so its
        // right edge stays put; e.g. a 120-pixel text under a 100-pixel column (width 94) gets
        // width 120 and moves 26 pixels left.
        if (const int over = label->sizeHint().width() - width; over > 0) {
            width += over;
            if (label->alignment() & Qt::AlignRight)
                left -= over;
        }
        label->setGeometry(left, 0, width, m_footerRow->height());
        label->show();
    };
    for (const auto &[label, f] : m_columnFooters)
        under(label, f->column);
    if (m_footer)
        under(m_footer, m_config.moneyTotal->column);
}

// Finds a column footer's label by its configured object name, or nullptr.
QLabel *TListWindow::columnFooter(const QString &objectName) const
{
    for (const auto &[label, f] : m_columnFooters)
        if (f->objectName == objectName)
            return label;
    return nullptr;
}

TListWindow::~TListWindow()
{
    // The grid and its model outlive this part of the window and still signal while they go.
    disconnect(m_model, nullptr, this, nullptr);
    disconnect(m_grid->horizontalHeader(), nullptr, this, nullptr);
    disconnect(m_grid->horizontalScrollBar(), nullptr, this, nullptr);
}

Database &TListWindow::db()
{
    return m_context.ADOConnection1();
}

Prompter &TListWindow::prompter()
{
    return m_context.services().prompter;
}

// The first button with the role, or nullptr when the bar has none.
QToolButton *TListWindow::command(ListCommand::Role role) const
{
    for (const auto &[r, b] : m_buttons)
        if (r == role)
            return b;
    return nullptr;
}

QToolButton *TListWindow::command(const QString &objectName) const
{
    return m_toolBar->command(objectName);
}

// With hide, the button is also shown only while allowed; without it, the button stays visible and
// is only greyed.
void TListWindow::setCommandAllowed(ListCommand::Role role, bool allowed, bool hide)
{
    if (QToolButton *b = command(role)) {
        b->setEnabled(allowed);
        if (hide)
            b->setVisible(allowed);
    }
}

int TListWindow::rowCount() const
{
    return m_grid->rowCount();
}

int TListWindow::currentRow() const
{
    return m_grid->currentRow();
}

QSqlRecord TListWindow::currentRecord() const
{
    const int row = currentRow();
    // No current row (-1) gives an empty record.
    return row < 0 ? QSqlRecord() : m_model->record(row);
}

QVariant TListWindow::currentValue(const QString &field) const
{
    return m_model->value(currentRow(), field);
}

// Reads the current row again from the table by its key columns, so the result is what is stored
// now rather than what was listed. It is empty when there is no current row, no key columns, or
// the row no longer exists.
QSqlRecord TListWindow::storedCurrentRecord()
{
    const QSqlRecord listed = currentRecord();
    if (listed.isEmpty() || m_config.keyColumns.isEmpty())
        return {};
    QStringList where;
    QVariantList values;
    for (const QString &k : m_config.keyColumns) {
        where << k + u" = ?"_s;
        values << listed.value(k);
    }
    const std::vector<QSqlRecord> rows
        = db().rows(u"select * from "_s + m_config.table + u" where "_s + where.join(u" and "_s), values);
    return rows.empty() ? QSqlRecord() : rows.front();
}

// Remembers the statement and values for requery, export and report, then shows the rows. It
// returns the number of rows now in the grid, or -1 after a failure. With paging only the first
// page is read, and the totals are settled after that page is painted.
int TListWindow::showStatement(const QString &sql, const QVariantList &values)
{
    m_sql = sql;
    m_values = values;
    if (m_list) {
        QString label;
        QuietPrompter quiet;
        const auto shown
            = runGuardedFor(prompter(), [&] { return m_list->showFirst(sql, values, pageSink(), label, quiet); });
        // A failed first page leaves a cleared list and a closed model, and totalsChanged resets
        // the footers.
        if (!shown) {
            m_list->clear();
            m_model->close();
            Q_EMIT totalsChanged();
            return -1;
        }
        m_grid->applyColumns();
        m_grid->moveTo(0);
        Q_EMIT totalsChanged();
        m_afterPage->pageShown();
        postSettle();
        return rowCount();
    }
    const auto load = [&] {
        std::optional<ReadSnapshot> snapshot;
        // With readSnapshot the load runs inside a ReadSnapshot, which lives until the lambda
        // returns.
        if (m_config.readSnapshot)
            snapshot.emplace(db());
        m_model->load(db(), sql, values);
    };
    // On a failure the model is closed before -1 is returned.
    if (!runGuarded(prompter(), load, [this] { m_model->close(); }))
        return -1;
    m_grid->applyColumns();
    m_grid->moveTo(0);
    return rowCount();
}

// Reads the current statement again, keeping the row position. A paged list still open on the same
// statement and values rereads its current page in place; otherwise the list is shown anew and the
// row restored by its index.
void TListWindow::requery()
{
    const int row = currentRow();
    if (m_list && m_list->isOpen() && m_list->statement() == m_sql && m_list->values() == m_values) {
        QString label;
        if (!runGuarded(prompter(), [&] { m_list->reread(pageSink(), label); }))
            return;
        m_grid->applyColumns();
        m_grid->moveTo(row);
        Q_EMIT totalsChanged();
        return;
    }
    showStatement(m_sql, m_values);
    m_grid->moveTo(row);
}

// Every page the pager reads replaces the model's rows with the given layout and rows.
RecordPager::PageSink TListWindow::pageSink()
{
    return [this](const QSqlRecord &layout, std::vector<QVariantList> rows) { m_model->show(layout, std::move(rows)); };
}

// A settle is requested only while a paged list still has uncounted totals.
void TListWindow::postSettle()
{
    if (!m_list || m_list->settled())
        return;
    m_afterPage->post();
}

// Counts the whole paged list if that is not done yet; returns false when the counting failed.
bool TListWindow::settleTotals()
{
    if (totalsKnown())
        return true;
    // The first page on the screen before the list is counted.
    if (isVisible() && m_afterPage && !m_afterPage->painted())
        repaint();
    // settle may replace the page through pageSink, so the row is remembered and restored
    // afterwards.
    const int row = currentRow();
    QString label;
    if (!runGuarded(prompter(), [&] { m_list->settle(pageSink(), label); }))
        return false;
    m_grid->applyColumns();
    m_grid->moveTo(row);
    Q_EMIT totalsChanged();
    return true;
}

// Without paging there is one page; a paged list reporting a page below 1 counts as page 1.
int TListWindow::currentPage() const
{
    return m_list ? std::max(1, m_list->currentPage()) : 1;
}

bool TListWindow::totalsKnown() const
{
    return !m_list || m_list->settled();
}

qint64 TListWindow::listRows() const
{
    return m_list ? m_list->rows() : rowCount();
}

// With paging the sum comes from the pager at the column's position in m_config.sums, and is null
// when the column is not summed. Otherwise every loaded row is added up as Money, e.g. 1.50 and
// 2.25 give 3.75.
QVariant TListWindow::listSum(const QString &column) const
{
    if (m_list) {
        const qsizetype at = m_config.sums.indexOf(column);
        return at < 0 ? QVariant() : m_list->sums().value(at);
    }
    Money total;
    const int c = m_model->fieldIndex(column);
    for (int r = 0; r < rowCount(); ++r)
        total += Money::fromVariant(m_model->value(r, c));
    return total.toVariant();
}

// A next page exists by comparison with PageCount once that is known, otherwise when the pager
// says more rows follow.
bool TListWindow::pageAfter() const
{
    const RecordPager *p = m_list ? m_list->pager() : nullptr;
    if (!p)
        return false;
    return p->pageCountKnown() ? p->CurrentPage < p->PageCount : p->hasMore();
}

// Shows another page by mode; true only when a page was shown, false after a failure or any other
// outcome.
bool TListWindow::turnPage(RecordPager::Mode mode)
{
    QString label;
    QuietPrompter quiet;
    const auto outcome = runGuardedFor(prompter(), [&] { return m_list->show(mode, pageSink(), label, quiet); });
    if (!outcome)
        return false;
    m_grid->applyColumns();
    Q_EMIT totalsChanged();
    return *outcome == RecordPager::Outcome::Shown;
}

// Loads every row of the current statement into a new model inside a read snapshot, leaving the
// grid's page untouched.
std::unique_ptr<RecordListModel> TListWindow::wholeList() const
{
    auto all = std::make_unique<RecordListModel>(m_config.columns);
    Database &d = m_context.ADOConnection1();
    ReadSnapshot snapshot(d);
    all->load(d, m_sql, m_values);
    return all;
}

// The finder empties the list before its search; a paged list is cleared too and the footers are
// told.
void TListWindow::closeRows()
{
    m_model->close();
    if (m_list) {
        m_list->clear();
        Q_EMIT totalsChanged();
    }
}

// Shows the finder's statement, updates the move buttons and passes on the row count or -1.
int TListWindow::showRows(const QString &sql, const QVariantList &values)
{
    const int n = showStatement(sql, values);
    updateNavState();
    return n;
}

// A command's own handler wins over the default action of its role; either runs inside runGuarded
// with the window's prompter.
void TListWindow::run(const ListCommand &command)
{
    runGuarded(prompter(), [&] {
        if (command.handler)
            command.handler(*this);
        else
            defaultAction(command.role);
    });
}

void TListWindow::defaultAction(ListCommand::Role role)
{
    using R = ListCommand::Role;
    switch (role) {
    case R::Refresh:
        refresh();
        break;
    case R::Find:
        find();
        break;
    case R::Delete:
        deleteCurrent();
        break;
    case R::First:
        moveFirst();
        break;
    case R::Prior:
        movePrior();
        break;
    case R::Next:
        moveNext();
        break;
    case R::Last:
        moveLast();
        break;
    case R::Excel:
        exportToExcel();
        break;
    case R::Print:
        print();
        break;
    case R::Exit:
        reject();
        break;
    case R::Add:
    case R::Modify:
    case R::Custom:
        break; // the window's own editor
    }
}

// Refresh shows the full statement with no values, dropping any finder conditions.
void TListWindow::refresh()
{
    showStatement(m_config.fullStatement);
    updateNavState();
}

// A findCommand in the config replaces the finder. Otherwise a TFinderWindow runs modally on a
// copy of the finder config, taking the list's table and order where it leaves them empty. It
// shows its results here through closeRows and showRows.
void TListWindow::find()
{
    if (m_config.findCommand) {
        m_config.findCommand(*this);
        return;
    }
    if (!m_config.finder)
        return;
    FinderConfig f = *m_config.finder;
    if (f.table.isEmpty())
        f.table = m_config.table;
    if (f.order.isEmpty())
        f.order = m_config.order;
    TFinderWindow finder(db(), prompter(), f, *this, this);
    finder.exec();
}

void TListWindow::deleteCurrent()
{
    // An empty list shows emptyDeleteMessage and deletes nothing.
    if (rowCount() == 0) {
        prompter().ask(m_config.emptyDeleteMessage);
        return;
    }
    if (m_config.deleteQuestion) {
        const Prompter::Button answer = prompter().ask(*m_config.deleteQuestion);
        // Only Yes or Ok goes on; any other answer cancels.
        if (answer != Prompter::Yes && answer != Prompter::Ok)
            return;
    }
    // With neither deleteRow nor key columns there is no way to name the row, so nothing happens.
    if (!m_config.deleteRow && m_config.keyColumns.isEmpty())
        return;
    // The row and its position are read once, before the command, so every run of it works on the
    // same values.
    const QSqlRecord row = currentRecord();
    const int position = currentRow();
    // The delete may run more than once when it loses to another workstation: its refusal is shown
    // only after it.
    const auto refusal = runGuardedFor(prompter(), [&] {
        return runCommand(db(), [&](Transaction &t) -> std::optional<Prompter::Message> {
            std::optional<Prompter::Message> refused;
            if (m_config.deleteRow) {
                refused = m_config.deleteRow(db(), row);
            } else {
                QStringList where;
                QVariantList values;
                for (const QString &k : m_config.keyColumns) {
                    where << k + u" = ?"_s;
                    values << row.value(k);
                }
                db().exec(u"delete from "_s + m_config.table + u" where "_s + where.join(u" and "_s), values);
            }
            if (!refused)
                t.commit();
            return refused;
        });
    });
    // An empty result means the command itself failed.
    if (!refusal)
        return;
    if (showRefusal(prompter(), *refusal)) {
        // Refused by what is stored now (the row gone, a right taken away): show the rows as they are.
        requery();
        return;
    }
    // After the delete the list shows the current statement, unless afterDelete asks for the full
    // or opening statement without values.
    QString sql = m_sql;
    QVariantList values = m_values;
    if (m_config.afterDelete == ListWindowConfig::AfterDelete::Full)
        sql = m_config.fullStatement, values = {};
    else if (m_config.afterDelete == ListWindowConfig::AfterDelete::Open)
        sql = m_config.openStatement, values = {};
    if (m_list && sql == m_sql && values == m_values)
        requery(); // the same page of the same list, the rows after the deleted one moved up
    else
        showStatement(sql, values);
    // The row after the deleted one takes its place, as the data set moves on after a delete.
    m_grid->moveTo(position);
    updateNavState();
}

// The beginning is the first row, or no row, of the first page.
bool TListWindow::atBeginning() const
{
    return currentRow() <= 0 && currentPage() <= 1;
}

// No current row counts as the end; otherwise the end is the last row of a page with none after
// it, e.g. row 19 of 20 rows with no next page.
bool TListWindow::atEnd() const
{
    const int row = currentRow();
    return row < 0 || (row >= rowCount() - 1 && !pageAfter());
}

void TListWindow::setEnabledIf(ListCommand::Role role, bool enabled)
{
    if (QToolButton *b = command(role))
        b->setEnabled(enabled);
}

// Only with navStateOnOpen: the four move buttons are enabled exactly when the grid has rows.
void TListWindow::updateNavState()
{
    if (!m_config.navStateOnOpen)
        return;
    const bool any = rowCount() > 0;
    using R = ListCommand::Role;
    for (R r : {R::First, R::Prior, R::Next, R::Last})
        setEnabledIf(r, any);
}

// Moves never fail loudly: on an empty list they change nothing but the buttons.
void TListWindow::moveFirst()
{
    // A paged list on a later page first turns back to page 1.
    if (m_list && currentPage() > 1)
        turnPage(RecordPager::First);
    m_grid->moveTo(0);
    using R = ListCommand::Role;
    // Under NeighbourButtons, Prior and Next are enabled where a row lies before or after; under
    // the other rule only Last is enabled when not at the end. Neither rule disables a button
    // here.
    if (m_config.moveRule == ListWindowConfig::MoveRule::NeighbourButtons) {
        if (!atBeginning())
            setEnabledIf(R::Prior, true);
        if (!atEnd())
            setEnabledIf(R::Next, true);
    } else if (!atEnd()) {
        setEnabledIf(R::Last, true);
    }
    // Listeners get the row after the move, -1 on an empty list.
    Q_EMIT currentRowChanged(currentRow());
}

void TListWindow::movePrior()
{
    // Within the page the row moves up one; on the first row of a later page the previous page is
    // shown and its last row selected.
    if (currentRow() > 0)
        m_grid->moveTo(currentRow() - 1);
    else if (m_list && currentRow() == 0 && currentPage() > 1 && turnPage(RecordPager::Previous))
        m_grid->moveTo(rowCount() - 1);
    using R = ListCommand::Role;
    if (m_config.moveRule == ListWindowConfig::MoveRule::NeighbourButtons) {
        if (atBeginning())
            setEnabledIf(R::Prior, false);
        setEnabledIf(R::Next, true);
    } else {
        if (atBeginning())
            setEnabledIf(R::First, false);
        if (!atEnd())
            setEnabledIf(R::Last, true);
    }
    Q_EMIT currentRowChanged(currentRow());
}

void TListWindow::moveNext()
{
    // Within the page the row moves down one, or to the first row of the next page; with no
    // current row (-1) nothing moves.
    if (currentRow() >= 0 && currentRow() < rowCount() - 1)
        m_grid->moveTo(currentRow() + 1);
    else if (currentRow() >= 0 && pageAfter() && turnPage(RecordPager::Next))
        m_grid->moveTo(0);
    using R = ListCommand::Role;
    if (m_config.moveRule == ListWindowConfig::MoveRule::NeighbourButtons) {
        if (atEnd())
            setEnabledIf(R::Next, false);
        setEnabledIf(R::Prior, true);
    } else {
        if (atEnd())
            setEnabledIf(R::Last, false);
        if (!atBeginning())
            setEnabledIf(R::First, true);
    }
    Q_EMIT currentRowChanged(currentRow());
}

void TListWindow::moveLast()
{
    // A paged list turns to the last page unless it is counted and already there; the grid then
    // goes to that page's last row.
    if (m_list && m_list->isOpen() && (!m_list->settled() || currentPage() < m_list->pageCount()))
        turnPage(RecordPager::Last);
    m_grid->moveTo(rowCount() - 1);
    using R = ListCommand::Role;
    if (m_config.moveRule == ListWindowConfig::MoveRule::NeighbourButtons) {
        if (!atBeginning())
            setEnabledIf(R::Prior, true);
        if (!atEnd())
            setEnabledIf(R::Next, true);
    } else if (!atBeginning()) {
        setEnabledIf(R::First, true);
    }
    Q_EMIT currentRowChanged(currentRow());
}

void TListWindow::exportToExcel()
{
    // exportName, when set, replaces the caption as the name passed to the export.
    const QString name = m_config.exportName.isEmpty() ? m_config.caption : m_config.exportName;
    if (!m_list) {
        m_context.ExportDataSetToExcel(*m_model, 0, -1, name);
        return;
    }
    // Every row of the list, not the page.
    const std::unique_ptr<RecordListModel> all = wholeList();
    m_context.ExportDataSetToExcel(*all, 0, -1, name);
}

// Builds a printable document from the report plan, filling a missing title from the caption and
// missing columns from the visible grid columns, whose caption falls back to the field. A paged
// list prints every row through wholeList. The document is stamped with the clock's current time.
ReportDocument TListWindow::report() const
{
    ReportForm plan = m_config.report;
    if (plan.title.isEmpty())
        plan.title = m_config.caption;
    if (plan.columns.empty())
        for (const GridColumn &c : m_config.columns)
            if (c.visible)
                plan.columns.push_back({c.field, c.caption.isEmpty() ? c.field : c.caption, c.kind, c.mask, 1, {}});
    if (m_list)
        return ReportDocument(plan, ReportDocument::recordsOf(*wholeList()), m_context.services().clock.now());
    return ReportDocument(plan, ReportDocument::recordsOf(*m_model), m_context.services().clock.now());
}

void TListWindow::print()
{
    ReportDocument doc = report();
    showReport(doc);
}

// A viewer set on the window receives the report instead of the standard preview.
void TListWindow::showReport(ReportDocument &report)
{
    if (m_viewer)
        m_viewer(report);
    else
        ReportPreview::show(this, report, prompter());
}
