/*
 * Shows the dining tables as an icon board with one tab per area, beside a panel that lists the
 * dishes of the selected occupied table. RebuildTableBoard reads the areas into tabs, then
 * listTables reads the tables of the current tab. Each item stores its table's state in
 * Qt::UserRole and its bill number in Qt::UserRole + 1. Each successful listing ends with
 * ListView1Click, which refills the dish panel from the database, and ListView1Change, which
 * enables the popup items the selected state allows. The owner reacts to the popupRequested,
 * popupItemChosen and actionRequested signals and calls tick to keep the occupied time current.
 */
#include "TableBoardView.h"

#include "AppContext.h"
#include "BoardIcons.h"
#include "CommandGuard.h"
#include "Money.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// "￥1,234.50" and "-￥1,234.50".
QString yuan(const Money &m)
{
    // Example: -1234.5 rounds to -1234.50 and is formatted without the sign as "1234.50"; its
    // whole part becomes "1,234", giving "-￥1,234.50". Commas are inserted from the right
    // backwards, so each insertion leaves the earlier positions unchanged. A whole part of three
    // digits or fewer gets no comma.
    const Money r = m.rounded(2);
    const bool negative = r.units() < 0;
    const QString digits = (negative ? -r : r).format(u"0.00"_s);
    QString whole = digits.section(u'.', 0, 0);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? u"-￥"_s : u"￥"_s) + whole + u'.' + digits.section(u'.', 1, 1);
}

// The popup's items and the panel buttons they click.
struct PopupItem {
    const char16_t *caption;
    // The number emitted through popupItemChosen when this item is chosen; the caption also names
    // the action as "Popup_" plus the caption.
    int button;
};
constexpr PopupItem popupItems[] = {{u"开单", 1}, {u"加菜/退菜", 5}, {u"换台", 6},     {u"买单", 2},
                                    {u"退单", 7}, {u"台位预定", 3},  {u"预定入座", 4}, {u"预定撤消", 8}};
} // namespace

TableBoardView::TableBoardView(AppContext &context, bool &largeIcons, const QString &quantityFormat, QWidget *parent)
    : QGroupBox(u"台位状态"_s, parent), m_context(context), m_largeIcons(largeIcons), m_quantityFormat(quantityFormat)
{
    setObjectName(u"GroupBox1"_s);
    auto *group = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setExpanding(false);
    left->addWidget(PageControl1);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setIconSize(QSize(64, 64));
    ListView1->setGridSize(QSize(96, 96));
    ListView1->setWordWrap(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter keeps A, C and T away from the list's keyboard search; see eventFilter.
    ListView1->installEventFilter(this);
    left->addWidget(ListView1, 1);
    auto *buttons = new QHBoxLayout;
    SpeedButton9 = new QPushButton(u"当前全部(A)"_s, this);
    SpeedButton9->setObjectName(u"SpeedButton9"_s);
    SpeedButton10 = new QPushButton(u"过滤显示(C)"_s, this);
    SpeedButton10->setObjectName(u"SpeedButton10"_s);
    // SpeedButton10 has no clicked handler: its mouse press opens FilterMenu through eventFilter.
    SpeedButton10->installEventFilter(this);
    SpeedButton11 = new QPushButton(u"切换小图标(T)"_s, this);
    SpeedButton11->setObjectName(u"SpeedButton11"_s);
    for (QPushButton *b : {SpeedButton9, SpeedButton10, SpeedButton11}) {
        // The buttons never take focus, so keyboard focus stays on the board.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    left->addLayout(buttons);
    group->addLayout(left, 4);

    auto *right = new QVBoxLayout;
    Label9 = new QLabel(this);
    Label9->setObjectName(u"Label9"_s);
    Label9->setWordWrap(true);
    right->addWidget(Label9);
    GridBand = new QLabel(this);
    GridBand->setObjectName(u"GridBand"_s);
    GridBand->setAlignment(Qt::AlignCenter);
    GridBand->setStyleSheet(u"font-weight: bold;"_s);
    right->addWidget(GridBand);
    dxDBGrid1 = new QTableWidget(0, 4, this);
    dxDBGrid1->setObjectName(u"dxDBGrid1"_s);
    dxDBGrid1->setHorizontalHeaderLabels({u"大类"_s, u"菜品全名"_s, u"数量"_s, u"价格"_s});
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->verticalHeader()->hide();
    dxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dxDBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    right->addWidget(dxDBGrid1, 1);
    GridFooter = new QLabel(this);
    GridFooter->setObjectName(u"GridFooter"_s);
    right->addWidget(GridFooter);
    group->addLayout(right, 2);

    // The popup of the board; its items follow the selected table's state.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    for (const PopupItem &p : popupItems) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf16(p.caption));
        a->setObjectName(u"Popup_"_s + QString::fromUtf16(p.caption));
        // Every popup item starts disabled and unconnected. setPopupItemAvailable connects an
        // item, and ListView1Change enables it.
        a->setEnabled(false);
    }

    FilterMenu = new QMenu(this);
    FilterMenu->setObjectName(u"PopupMenu2"_s);
    const std::pair<const char16_t *, QString> filters[]
        = {{u"N89", u"显示空闲"_s}, {u"N90", u"现实占用"_s}, {u"N91", u"现实预定"_s}};
    const QString states[] = {TableBoard::Free, TableBoard::Occupied, TableBoard::Reserved};
    for (int i = 0; i < 3; ++i) {
        QAction *a = FilterMenu->addAction(filters[i].second);
        a->setObjectName(QString::fromUtf16(filters[i].first));
        // Each action captures its own state, so the first filter lists only free tables and shows
        // a notice if there are none.
        connect(a, &QAction::triggered, this, [this, state = states[i]] { showFilter(state); });
    }

    // Changing the tab relists its tables with no state filter.
    connect(PageControl1, &QTabBar::currentChanged, this, [this] { listTables(); });
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TableBoardView::ListView1Change);
    // Both a click and a keyboard move of the current item refresh the dish panel.
    connect(ListView1, &QListWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::currentItemChanged, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    connect(ListView1, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Q_EMIT popupRequested(ListView1->viewport()->mapToGlobal(at)); });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { listTables(); });
    connect(SpeedButton11, &QPushButton::clicked, this, &TableBoardView::toggleIconSize);
}

void TableBoardView::setPopupItemAvailable(int button, bool available)
{
    for (const PopupItem &p : popupItems) {
        if (p.button != button)
            continue;
        QAction *a = PopupMenu1->findChild<QAction *>(u"Popup_"_s + QString::fromUtf16(p.caption));
        // The available property records whether the action is connected. Repeating a call with
        // the same value therefore adds no second connection, which would emit popupItemChosen
        // twice, and does not disconnect twice.
        if (!a || a->property("available").toBool() == available)
            continue;
        a->setProperty("available", available);
        if (available)
            connect(a, &QAction::triggered, this, [this, button] { Q_EMIT popupItemChosen(button); });
        else
            disconnect(a, &QAction::triggered, this, nullptr);
    }
}

bool TableBoardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1 && event->type() == QEvent::ShortcutOverride) {
        // The board would take A, C and T for its type-ahead search; they are the board's keys.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_T)) {
            // Returning true keeps the list from accepting the override, and the ignored event
            // leaves the key to the shortcut handling.
            event->ignore();
            return true;
        }
    }
    if (watched == SpeedButton10 && event->type() == QEvent::MouseButtonPress) {
        // The filters open just above the button.
        const QSize hint = FilterMenu->sizeHint();
        // The menu's height comes from its size hint before it is shown, so its bottom edge meets
        // the button's top. Returning true swallows the press.
        FilterMenu->popup(SpeedButton10->mapToGlobal(QPoint(0, -hint.height())));
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

void TableBoardView::RebuildTableBoard()
{
    // The board keeps what it showed when the areas cannot be read.
    const auto areas
        = runGuardedFor(m_context.prompter(), [&] { return TableBoard::areas(m_context.ADOConnection1()); });
    if (!areas)
        return;
    {
        // Unchanged areas keep their tabs; the first tab is active afterwards either way.
        const QSignalBlocker block(PageControl1);
        QStringList shown;
        for (int i = 0; i < PageControl1->count(); ++i)
            shown << PageControl1->tabText(i);
        // The first tab always lists every area, followed by the areas in the order they were
        // read.
        const QStringList wanted = QStringList{TableBoard::AllTables} + *areas;
        if (shown != wanted) {
            while (PageControl1->count() > 0)
                PageControl1->removeTab(0);
            for (const QString &a : wanted)
                PageControl1->addTab(a);
        }
        PageControl1->setCurrentIndex(0);
    }
    // Called once after the tabs settle, because currentChanged was blocked while they changed.
    listTables();
}

void TableBoardView::listTables(const QString &state)
{
    // With no tab, the whole board is listed.
    const QString area = PageControl1->currentIndex() >= 0
        ? PageControl1->tabText(PageControl1->currentIndex()).trimmed()
        : TableBoard::AllTables;
    const auto found = runGuardedFor(m_context.prompter(),
                                     [&] { return TableBoard::tables(m_context.ADOConnection1(), area, state); });
    if (!found)
        return;
    const std::vector<TableBoard::Table> &tables = *found;
    const int size = m_largeIcons ? 64 : 32;
    // Built once on first use at both sizes, with the fourth entry for states whose stateIcon is
    // negative.
    static const QIcon large[]
        = {BoardIcons::table(0, 64), BoardIcons::table(1, 64), BoardIcons::table(2, 64), BoardIcons::table(-1, 64)};
    static const QIcon small[]
        = {BoardIcons::table(0, 32), BoardIcons::table(1, 32), BoardIcons::table(2, 32), BoardIcons::table(-1, 32)};
    auto iconOf = [&](const QString &s) {
        const int icon = TableBoard::stateIcon(s);
        return (m_largeIcons ? large : small)[icon < 0 ? 3 : icon];
    };

    // The same tables in the same order (a rebuild after another workstation's change): only the
    // items whose state changed are touched, and the selection and layout stay as they are.
    bool sameTables = ListView1->count() == int(tables.size()) && ListView1->iconSize() == QSize(size, size);
    // Any change of count, order, name or icon size, such as after toggleIconSize, falls through
    // to the full rebuild below.
    for (int i = 0; sameTables && i < ListView1->count(); ++i)
        sameTables = ListView1->item(i)->text() == tables[size_t(i)].name;
    if (sameTables) {
        for (int i = 0; i < ListView1->count(); ++i) {
            QListWidgetItem *item = ListView1->item(i);
            const TableBoard::Table &t = tables[size_t(i)];
            // Items whose state and bill number both match are left alone, so an unchanged table
            // is not repainted.
            if (item->data(Qt::UserRole).toString() == t.state && item->data(Qt::UserRole + 1).toString() == t.billNo)
                continue;
            item->setIcon(iconOf(t.state));
            item->setData(Qt::UserRole, t.state);
            item->setData(Qt::UserRole + 1, t.billNo);
        }
        // Dishes added or returned elsewhere change no state: the panel reads the bill again anyway.
        ListView1Click();
        ListView1Change();
        return;
    }

    // The selection is remembered by name before the list is cleared.
    const QString selected = selectedTableName();
    {
        // Blocking signals keeps clear() and addItem() from calling ListView1Click and
        // ListView1Change for every item; they are called once below instead.
        const QSignalBlocker block(ListView1);
        ListView1->setUpdatesEnabled(false);
        ListView1->clear();
        ListView1->setIconSize(QSize(size, size));
        // Small icons are 32 pixels on a 72 by 56 grid; large ones are 64 pixels on a 96 by 96
        // grid.
        ListView1->setGridSize(m_largeIcons ? QSize(96, 96) : QSize(72, 56));
        QListWidgetItem *keep = nullptr;
        for (const TableBoard::Table &t : tables) {
            // Filled before it joins the list, so that the list hears of it once.
            auto *item = new QListWidgetItem(iconOf(t.state), t.name);
            item->setData(Qt::UserRole, t.state);
            item->setData(Qt::UserRole + 1, t.billNo);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            ListView1->addItem(item);
            if (!selected.isEmpty() && t.name == selected)
                keep = item;
        }
        // A table that is still listed stays selected; otherwise nothing is.
        if (keep)
            keep->setSelected(true);
        ListView1->setUpdatesEnabled(true);
    }
    ListView1Click();
    ListView1Change();
}

void TableBoardView::showFilter(const QString &state)
{
    listTables(state);
    // Only an empty result shows a notice. Any state other than free or occupied gets the
    // reservation message.
    if (ListView1->count() > 0)
        return;
    QString text;
    if (state == TableBoard::Free)
        text = u"无空闲台位可用！"_s;
    else if (state == TableBoard::Occupied)
        text = u"没有被占用的台位！"_s;
    else
        text = u"没有预定的台位！"_s;
    m_context.services().prompter.information(u"提示"_s, text);
}

void TableBoardView::toggleIconSize()
{
    // The flag is flipped before relisting, because listTables picks the icons and grid size from
    // it. The button then offers the opposite size.
    m_largeIcons = !m_largeIcons;
    if (m_largeIcons)
        SpeedButton11->setText(u"切换小图标(T)"_s);
    else
        SpeedButton11->setText(PageControl1->currentIndex() == 0 ? u"切换大图表(T)"_s : u"切换大图标(T)"_s);
    listTables();
}

QString TableBoardView::selectedTableName() const
{
    const auto items = ListView1->selectedItems();
    // The list is single-selection, so the first selected item is the only one.
    return items.isEmpty() ? QString() : items.front()->text();
}

void TableBoardView::ListView1Change()
{
    const auto items = ListView1->selectedItems();
    std::optional<QString> state;
    if (!items.isEmpty())
        state = items.front()->data(Qt::UserRole).toString();
    // With no selection no state is passed, and popupItemsFor decides what that allows.
    const TableBoard::PopupItems p = TableBoard::popupItemsFor(state);
    const std::pair<QString, bool> enabled[]
        = {{u"开单"_s, p.open},     {u"加菜/退菜"_s, p.addReturn},       {u"换台"_s, p.change},
           {u"买单"_s, p.pay},      {u"退单"_s, p.cancelBill},           {u"台位预定"_s, p.reserve},
           {u"预定入座"_s, p.seat}, {u"预定撤消"_s, p.cancelReservation}};
    for (const auto &[caption, on] : enabled)
        if (auto *a = PopupMenu1->findChild<QAction *>(u"Popup_"_s + caption))
            a->setEnabled(on && a->property("available").toBool());
}

void TableBoardView::clearDishGrid()
{
    // Resetting the start time stops tick from updating Label9 while the panel is hidden.
    m_occupiedSince.reset();
    m_gridLines.clear();
    dxDBGrid1->setRowCount(0);
    dxDBGrid1->hide();
    GridFooter->hide();
    GridBand->hide();
    Label9->hide();
}

void TableBoardView::ListView1Click()
{
    const QString name = selectedTableName();
    if (name.isEmpty()) {
        clearDishGrid();
        return;
    }
    Database &db = m_context.ADOConnection1();
    runGuarded(m_context.prompter(), [&] {
        // The table is read again by name rather than from the item's stored state, so the panel
        // follows the database. Any table that is not occupied hides the panel.
        const auto table = TableBoard::tableByName(db, name);
        if (!table || table->state != TableBoard::Occupied) {
            clearDishGrid();
            return;
        }
        dxDBGrid1->horizontalHeader()->setSortIndicatorShown(false);
        GridBand->setText(name + u"消费清单"_s);
        auto lines = TableBoard::dishLines(db, table->billNo);
        double quantity = 0;
        Money amount;
        for (const TableBoard::DishLine &l : lines) {
            quantity += l.quantity;
            amount += l.amount;
        }
        // A format of "NULL" falls back to the mask "0".
        const QString mask = m_quantityFormat == u"NULL"_s ? u"0"_s : m_quantityFormat;
        // A rebuild reads the bill again; lines as shown keep their cells (no new items, no new layout).
        if (lines != m_gridLines || mask != m_gridMask || dxDBGrid1->rowCount() != int(lines.size())) {
            dxDBGrid1->setRowCount(int(lines.size()));
            for (int r = 0; r < int(lines.size()); ++r) {
                const TableBoard::DishLine &l = lines[size_t(r)];
                auto cell = [&](int c, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
                    auto *it = new QTableWidgetItem(text);
                    it->setTextAlignment(align);
                    dxDBGrid1->setItem(r, c, it);
                };
                cell(0, l.category);
                cell(1, l.dish);
                // A quantity that Money::fromDouble cannot hold shows as zero.
                cell(2, Money::fromDouble(l.quantity).value_or(Money()).format(mask),
                     Qt::AlignRight | Qt::AlignVCenter);
                cell(3, yuan(l.amount), Qt::AlignRight | Qt::AlignVCenter);
            }
            m_gridLines = std::move(lines);
            m_gridMask = mask;
        }
        // The totals are recomputed on every call, even when the grid rows are kept. The quantity
        // always shows two decimals: 1.5 and 2 make "3.50".
        GridFooter->setText(u"总计：    数量 "_s + QString::number(quantity, 'f', 2) + u"    金额 "_s + yuan(amount));
        const std::optional<QDateTime> since = TableBoard::occupiedSince(db, table->billNo);
        // Both are set before showOccupiedTime, which reads them; tick reuses them on every later
        // call.
        m_panelTable = name;
        m_occupiedSince = since;
        showOccupiedTime();
        dxDBGrid1->show();
        GridFooter->show();
        GridBand->show();
        Label9->show();
    });
}

void TableBoardView::ListView1DblClick()
{
    const auto items = ListView1->selectedItems();
    if (items.isEmpty())
        return;
    // These codes are actionRequested's own numbers, not the popup button numbers: 加菜/退菜 is 5 in
    // the popup but 2 here.
    const QString state = items.front()->data(Qt::UserRole).toString();
    if (state == TableBoard::Free)
        Q_EMIT actionRequested(1); // open a bill
    else if (state == TableBoard::Occupied)
        Q_EMIT actionRequested(2); // add and return dishes
    else if (state == TableBoard::Reserved)
        Q_EMIT actionRequested(5); // seat the reservation
}

void TableBoardView::showTableState(const QString &name, const QString &state, const QString &billNo)
{
    // Every item with exactly this name is updated in place, without reading the board from the
    // database.
    const auto items = ListView1->findItems(name, Qt::MatchExactly);
    for (QListWidgetItem *item : items) {
        // The icon is built at the current size here instead of coming from listTables' cached
        // icons.
        item->setIcon(BoardIcons::table(TableBoard::stateIcon(state), m_largeIcons ? 64 : 32));
        item->setData(Qt::UserRole, state);
        item->setData(Qt::UserRole + 1, billNo);
    }
    ListView1Click();
    ListView1Change();
}

void TableBoardView::showOccupiedTime()
{
    // Without a start time, the label still shows the table name with an empty span.
    const QString span = m_occupiedSince
        ? TableBoard::occupiedTimeText(*m_occupiedSince, m_context.services().clock.now())
        : QString();
    Label9->setText(m_panelTable + u"当前占用时间为:"_s + span);
}

void TableBoardView::tick()
{
    // Only while an occupied table is shown in the panel.
    if (m_occupiedSince)
        showOccupiedTime();
}

QString TableBoardView::OccupiedTime(const QString &billNo) const
{
    // Reads from the database with the current clock time on every call, without using the panel's
    // cached start time.
    return TableBoard::occupiedTime(m_context.ADOConnection1(), billNo, m_context.services().clock.now());
}
