/*
 * Adds dishes to an open bill and returns dishes from it, then prints a kitchen ticket for the
 * changes. The constructor reads the bill's mark, builds the picking window, wires buttons,
 * quantity menus and shortcut keys, and loads the bill lines. Adding and returning each send the
 * bill, the dish line and the shared Quantity to OrderStore; the tree item is then rewritten from
 * the outcome and the total is recomputed. Printing disables every editing control, and closing
 * clears the scratch data once. Ttsdlg picks the return reason from a one-column grid whose rows
 * are edited in place and posted to the database as each edit ends.
 */
#include "AddM.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "Database.h"
#include "DishPicking.h"
#include "IniIo.h"
#include "Placement.h"
#include "Prompter.h"
#include "RightCheck.h"
#include "Tickets.h"
#include "Tuidanpasdlg.h"
#include "Workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Points to the open add-dish window and is null when none is open; it is set in the constructor
// and cleared on close or destruction.
TAddM *AddM = nullptr;

namespace {

// Roles on column 0 hold the raw dish number, quantity and amount in money units, so lineOf can
// rebuild a BillLine without parsing the formatted column texts.
enum Role { DishNoRole = Qt::UserRole, QuantityRole, AmountRole };

QLabel *value(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(110);
    return l;
}

// The name comes from column 0 and the unit and category from columns 3 and 4; the other fields
// come from the roles that setItem writes, so both functions must agree on them.
OrderStore::BillLine lineOf(const QTreeWidgetItem *item)
{
    return {item->text(0),
            item->data(0, DishNoRole).toString(),
            item->data(0, QuantityRole).toDouble(),
            Money::fromUnits(item->data(0, AmountRole).toLongLong()),
            item->text(3),
            item->text(4)};
}

} // namespace

TAddM::TAddM(AppContext &context, Board &board, const QString &billNo, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_context(context), m_board(board),
      m_billNo(billNo), m_moneyFormat(board.moneyFormat())
{
    AddM = this;
    try {
        // value_or turns a bill with no stored mark into an empty mark instead of failing.
        m_bill = {m_billNo, BillStore::billToken(m_context.ADOConnection1(), m_billNo).value_or(QString())};
    } catch (const DbError &) {
        // Without the mark every change is refused as made elsewhere; the list shows the failure.
        m_bill = {m_billNo, u"?"_s};
    }
    setObjectName(u"AddM"_s);
    setWindowTitle(u"加菜"_s);
    // The dialog deletes itself after closing, so the destructor runs when the window is shut.
    setAttribute(Qt::WA_DeleteOnClose);
    Prompter &prompter = m_context.services().prompter;

    auto *head = new QGroupBox(this);
    head->setObjectName(u"GroupBox1"_s);
    auto *grid = new QHBoxLayout(head);
    Label8 = value(head, u"Label8"_s);
    Label10 = value(head, u"Label10"_s);
    Label6 = value(head, u"Label6"_s);
    Label21 = value(head, u"Label21"_s);
    Label13 = value(head, u"Label13"_s);
    // The guest count stays hidden, but its text is still copied into the printed ticket.
    Label13->hide();
    const std::pair<const char16_t *, QLabel *> fields[]
        = {{u"单    号:", Label8}, {u"台位名称:", Label10}, {u"开单时间:", Label6}, {u"开单服务员:", Label21}};
    for (const auto &[caption, label] : fields) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), head));
        grid->addWidget(label);
        grid->addSpacing(10);
    }
    grid->addStretch();

    BitBtn3 = new QPushButton(u"打 票【F10】"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn4 = new QPushButton(u"退 出【Esc】"_s, this);
    BitBtn4->setObjectName(u"BitBtn4"_s);
    // The picking window supplies the list, dish menu, add and return buttons, quantity buttons
    // and total field; the print and exit buttons made above are passed in alongside them.
    const PickingParts parts
        = buildPickingWindow(this, head, m_context.ADOConnection1(), prompter,
                             {u"加菜【F8】"_s, u"BitBtn2"_s, u"退菜【F9】"_s, u"BitBtn1"_s, u"加菜数量"_s,
                              u"退菜数量"_s, u"Ctr+Q选择菜品"_s, u"Ctr+W选择菜品"_s},
                             {BitBtn3, BitBtn4});
    ListView1 = parts.list;
    BitBtn2 = parts.add;
    BitBtn1 = parts.remove;
    SpeedButton1 = parts.addQuantity;
    SpeedButton2 = parts.removeQuantity;
    Menu = parts.menu;
    Edit8 = parts.total;

    // A picked quantity runs the command through withQuantity; the other entry asks for a
    // quantity, and the mode text decides whether adding or returning follows.
    PopupMenu1 = quantityMenu(
        this, u"PopupMenu1"_s, [this](double q) { withQuantity(q, &TAddM::Action8Execute); },
        [this] { askQuantity(u"加菜"_s); });
    PopupMenu2 = quantityMenu(
        this, u"PopupMenu2"_s, [this](double q) { withQuantity(q, &TAddM::Action9Execute); },
        [this] { askQuantity(u"退菜"_s); });
    // The popups open only while the matching button is enabled, so neither opens once printing
    // has disabled the buttons.
    auto openAdd = [this](const QPoint &at) {
        if (BitBtn2->isEnabled())
            PopupMenu1->popup(at);
    };
    auto openReturn = [this](const QPoint &at) {
        if (BitBtn1->isEnabled())
            PopupMenu2->popup(at);
    };

    connect(BitBtn2, &QPushButton::clicked, this, &TAddM::Action8Execute);
    connect(BitBtn1, &QPushButton::clicked, this, &TAddM::Action9Execute);
    connect(BitBtn3, &QPushButton::clicked, this, &TAddM::Action10Execute);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
    // The menu drops from the lower-left corner of the tool button, mapped to screen coordinates.
    connect(SpeedButton1, &QToolButton::pressed, this,
            [this, openAdd] { openAdd(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    connect(SpeedButton2, &QToolButton::pressed, this,
            [this, openReturn] { openReturn(SpeedButton2->mapToGlobal(QPoint(0, SpeedButton2->height()))); });
    connect(Menu, &DishMenuPanel::dishActivated, this, &TAddM::Action8Execute);
    connect(Menu, &DishMenuPanel::singleDishFound, this, [this] { askQuantity(u"加菜"_s); });
    connect(Menu, &DishMenuPanel::menuRequested, this, openAdd);
    // Double-clicking a bill line returns it at the current Quantity.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TAddM::Action9Execute);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this, openReturn](const QPoint &at) { openReturn(ListView1->viewport()->mapToGlobal(at)); });

    m_keys = new WindowKeys(this);
    // The wrapper makes a shortcut do nothing while its button is disabled, matching the button's
    // own state.
    auto whileEnabled = [](QPushButton *b, std::function<void()> run) {
        return [b, run] {
            if (b->isEnabled())
                run();
        };
    };
    Menu->addKeys(*m_keys);
    m_keys->add(Qt::Key_F8, whileEnabled(BitBtn2, [this] { Action8Execute(); }));
    m_keys->add(Qt::Key_F9, whileEnabled(BitBtn1, [this] { Action9Execute(); }));
    m_keys->add(Qt::Key_F10, whileEnabled(BitBtn3, [this] { Action10Execute(); }));
    m_keys->add(Qt::Key_Escape, [this] { close(); });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_A),
                [this, openAdd] { openAdd(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_S),
                [this, openReturn] { openReturn(SpeedButton2->mapToGlobal(QPoint(0, SpeedButton2->height()))); });
    // Moves focus to the bill list and selects its first line, if there is one, so F9 has a line
    // to return.
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        ListView1->setFocus();
        if (QTreeWidgetItem *first = ListView1->topLevelItem(0)) {
            ListView1->setCurrentItem(first);
            first->setSelected(true);
        }
    });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { Menu->focusList(); });

    fillLines();
    // The cashier starts by finding a dish; on the exit button Space would close the window.
    Menu->focusFinder(OrderStore::Finder::Number);
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

TAddM::~TAddM()
{
    // The pointer is cleared only if it still refers to this window, so a newer window's pointer
    // is left alone.
    if (AddM == this)
        AddM = nullptr;
}

// Displayed texts go through setLine and raw values into the roles; lineOf reads only the roles,
// so any change made here must update both.
void TAddM::setItem(QTreeWidgetItem *item, const OrderStore::BillLine &line)
{
    setLine(item, line.name, OrderStore::quantityText(line.quantity), line.amount.format(m_moneyFormat), line.unit,
            line.category);
    item->setData(0, DishNoRole, line.dishNo);
    item->setData(0, QuantityRole, line.quantity);
    item->setData(0, AmountRole, qlonglong(line.amount.units()));
}

// Lines and header are read inside one guarded call; if a read fails partway, the lines already
// added stay in the list.
void TAddM::fillLines()
{
    ListView1->clear();
    Database &db = m_context.ADOConnection1();
    runGuarded(m_context.services().prompter, [&] {
        for (const OrderStore::BillLine &l : OrderStore::billLines(db, m_billNo))
            setItem(new QTreeWidgetItem(ListView1), l);
        // An occupied table whose order is not placed yet still has its bill header.
        if (const auto h = OrderStore::billHeader(db, m_billNo)) {
            Label8->setText(h->billNo);
            Label10->setText(h->table);
            Label6->setText(h->time);
            Label21->setText(h->waiter);
            Label13->setText(QString::number(h->guests));
        } else {
            // Without a header only the bill number is shown, and the other labels keep whatever
            // text they had.
            Label8->setText(m_billNo);
        }
    });
}

// Resets the per-showing state: the total is recomputed, any earlier return authorisation is
// forgotten, Quantity goes back to 1, and the dish menu is reloaded.
void TAddM::FormShow()
{
    resum();
    ReturnAuthoriser.clear();
    Quantity = 1.0;
    Menu->load();
}

void TAddM::resum()
{
    Edit8->setText(OrderStore::amountText(sumColumn(ListView1, 2)));
}

void TAddM::withQuantity(double quantity, void (TAddM::*command)())
{
    runWithQuantity(Quantity, quantity, [this, command] { (this->*command)(); });
}

void TAddM::askQuantity(const QString &mode)
{
    // The mode text "退菜" selects returning; any other text selects adding.
    auto command = mode == u"退菜"_s ? &TAddM::Action9Execute : &TAddM::Action8Execute;
    ::askQuantity(m_context.services().prompter, this, mode, Quantity, [this, command] { (this->*command)(); });
}

void TAddM::Action8Execute()
{
    // The button is checked even on paths that bypass it, such as dish activation in the menu, so
    // nothing is added after printing.
    if (!BitBtn2->isEnabled())
        return;
    Prompter &prompter = m_context.services().prompter;
    if (!Menu->hasSelection()) {
        prompter.ask(Prompter::Message::info(u"请您选择菜品！"_s));
        return;
    }
    const auto dish = Menu->selectedDish();
    if (!dish) {
        prompter.ask(Prompter::Message::info(u"请您选择菜品！"_s));
        return;
    }
    // The first line with the same dish name is found; its current line is passed to addDish so
    // that the same row is updated in place rather than a second row being added.
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < ListView1->topLevelItemCount() && !item; ++i)
        if (ListView1->topLevelItem(i)->text(0) == dish->name)
            item = ListView1->topLevelItem(i);
    const auto changed = runGuardedFor(prompter, u"加菜没有成功，消费单没有改变：\n"_s, [&] {
        return OrderStore::addDish(m_context.ADOConnection1(), m_bill, *dish, Quantity, m_moneyFormat,
                                   item ? std::optional(lineOf(item)) : std::nullopt);
    });
    // An empty result means the guarded call failed and was reported, and showRefusal handles a
    // refusal; in both cases the list is left unchanged.
    if (!changed || showRefusal(prompter, changed->refusal))
        return;
    const OrderStore::ChangeOutcome &out = *changed;
    if (!item)
        item = new QTreeWidgetItem(ListView1);
    // The row's quantity and amount are taken from the database outcome, not computed here.
    setItem(item, {dish->name, dish->number, out.quantity, out.amount, dish->unit, dish->category});
    ListView1->setCurrentItem(item);
    resum();
    m_board.announceChange(prompter, Prompter::Message::info(u"“"_s + dish->name + u"”成功添加！"_s));
}

// Both results are reset before the dialog opens, so a cancelled choice leaves no reason from an
// earlier return.
bool TAddM::chooseReason()
{
    ReasonChosen = false;
    ReturnReason.clear();
    Ttsdlg dialog(m_context.ADOConnection1(), m_context.services().prompter, this);
    dialog.exec();
    ReasonChosen = dialog.ReasonChosen;
    ReturnReason = dialog.ReturnReason;
    return ReasonChosen;
}

void TAddM::Action9Execute()
{
    if (!BitBtn1->isEnabled())
        return;
    Prompter &prompter = m_context.services().prompter;
    // The right as stored now (one revoked since the login no longer returns dishes), or a
    // supervisor's authorisation got at the press before.
    if (!mayRunNow(m_context.services(), m_context.ADOQuery2().value(u"姓名"_s).toString(),
                   OneShotAuthorization::returns(), ReturnAuthoriser, this))
        return;
    if (!chooseReason()) {
        prompter.ask(Prompter::Message::info(u"退菜操作取消！"_s, u"系统提示"_s));
        return;
    }
    const auto items = ListView1->selectedItems();
    if (items.isEmpty()) {
        prompter.ask(Prompter::Message::info(u"请您从点菜单选择要退掉的菜品！"_s));
        return;
    }
    // Only the first selected line is returned.
    QTreeWidgetItem *item = items.front();
    const OrderStore::BillLine line = lineOf(item);
    // Emptying the last line is refused. With one line of quantity 2, a Quantity of 2 or 3 shows
    // the message, while a Quantity of 1 goes ahead and leaves 1.
    if (ListView1->topLevelItemCount() == 1 && line.quantity <= Quantity) {
        prompter.ask(OrderStore::emptiesBillMessage(m_billNo, line.name));
        return;
    }
    const auto returned = runGuardedFor(prompter, u"退菜没有成功，消费单没有改变：\n"_s, [&] {
        return OrderStore::returnDish(
            m_context.ADOConnection1(),
            {m_bill, line, Quantity, ReturnReason, m_context.services().clock.now(), m_moneyFormat});
    });
    if (!returned || showRefusal(prompter, returned->refusal))
        return;
    const OrderStore::ChangeOutcome &out = *returned;
    if (out.removed) {
        // Deleting the tree item also takes it out of the list.
        delete item;
    } else {
        OrderStore::BillLine changed = line;
        changed.quantity = out.quantity;
        changed.amount = out.amount;
        setItem(item, changed);
    }
    resum();
    m_board.announceChange(prompter, Prompter::Message::info(u"“"_s + line.name + u"”成功退掉！"_s));
    // The authorisation is cleared after a successful return, so the next return needs a fresh
    // one.
    ReturnAuthoriser.clear();
}

void TAddM::Action10Execute()
{
    if (!BitBtn3->isEnabled())
        return;
    Prompter &prompter = m_context.services().prompter;
    Database &db = m_context.ADOConnection1();
    Tickets::Ticket ticket;
    ticket.kind = Tickets::Kind::AddReturn;
    ticket.billNo = m_billNo;
    ticket.table = Label10->text();
    ticket.guests = Label13->text();
    ticket.at = m_context.services().clock.now();
    // A failed read stops here after being reported; an empty result is warned about below and
    // nothing is printed.
    if (!runGuarded(prompter, [&] { ticket.lines = Tickets::scratchLines(db, m_billNo); }))
        return;
    if (ticket.lines.isEmpty()) {
        prompter.warning(u"警告"_s, QString::fromUtf16(Tickets::NothingToPrintText));
        return;
    }
    if (!printKitchenTicket(m_context, ticket, PrinterFailure::Error))
        return;
    // The controls are disabled only after a successful print; from then on only Escape and the
    // exit button remain useful.
    for (QPushButton *b : {BitBtn2, BitBtn1, BitBtn3})
        b->setEnabled(false);
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
}

void TAddM::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAddM::closeEvent(QCloseEvent *event)
{
    // The flag keeps the scratch data from being cleared twice if a second close event arrives.
    if (!m_cleared) {
        m_cleared = true;
        runGuarded(m_context.services().prompter,
                   [this] { OrderStore::clearScratch(m_context.ADOConnection1(), m_bill); });
    }
    if (AddM == this)
        AddM = nullptr;
    event->accept();
    QDialog::closeEvent(event);
}

// ---- Ttsdlg ---------------------------------------------------------------------------------

namespace {
// StoredRole holds the reason as last stored in the database; IsStoredRole separates stored rows
// from new rows that have not been saved yet.
enum { StoredRole = Qt::UserRole, IsStoredRole };
const QString SystemCaption = u"体统提示"_s;

// The grid's editing state, which the reason window needs to tell a key meant for the editor.
class ReasonGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // Stores what an open editor holds.
    void commitOpenEditor()
    {
        // The focused widget must be inside the grid while it is editing; commitData fires
        // itemChanged, which posts the text before the editor closes.
        QWidget *editor = QApplication::focusWidget();
        if (editing() && editor && editor != this && isAncestorOf(editor)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

ReasonGrid *grid(QTableWidget *w)
{
    // The cast holds only because the dialog always builds DBGridEh1 as a ReasonGrid.
    return static_cast<ReasonGrid *>(w);
}
} // namespace

Ttsdlg::Ttsdlg(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_db(db), m_prompter(prompter)
{
    setObjectName(u"tsdlg"_s);
    setWindowTitle(u"选择退菜原因"_s);

    DBGridEh1 = new ReasonGrid(0, 1, this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setHorizontalHeaderLabels({u"退菜原因"_s});
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(26);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on a selected cell starts editing; the event filter handles Down
    // and Delete only when no edit is open.
    DBGridEh1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                               | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGridEh1->installEventFilter(this);
    auto *note = new QLabel(u"备注:down键:添加  Del键:删除  鼠标单击:修改"_s, this);
    note->setObjectName(u"Label1"_s);

    BitBtn1 = new QPushButton(u"选择"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(380, 360);

    connect(BitBtn1, &QPushButton::clicked, this, &Ttsdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        ReasonChosen = false;
        reject();
    });
    // Each finished edit is posted; m_loading suppresses posting while the code itself sets item
    // text.
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_loading)
            post(item->row());
    });
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // A double click on a stored reason chooses it; on a new row it edits.
        if (auto *it = DBGridEh1->item(row, 0); it && it->data(IsStoredRole).toBool() && !grid(DBGridEh1)->editing())
            BitBtn1Click();
    });
    load();
}

void Ttsdlg::load()
{
    m_loading = true;
    DBGridEh1->setRowCount(0);
    ReasonChosen = false;
    runGuarded(m_prompter, [this] {
        const QVariantList rows = OrderStore::storedReasons(m_db);
        DBGridEh1->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            auto *item = new QTableWidgetItem(rows[r].toString());
            item->setData(StoredRole, rows[r]);
            item->setData(IsStoredRole, true);
            DBGridEh1->setItem(r, 0, item);
        }
    });
    m_loading = false;
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentCell(0, 0);
}

// The new row is marked unstored and opened for editing straight away; it is posted once its text
// is committed.
void Ttsdlg::addRow()
{
    m_loading = true;
    const int r = DBGridEh1->rowCount();
    DBGridEh1->insertRow(r);
    auto *item = new QTableWidgetItem;
    item->setData(IsStoredRole, false);
    DBGridEh1->setItem(r, 0, item);
    m_loading = false;
    DBGridEh1->setCurrentCell(r, 0);
    DBGridEh1->editItem(item);
}

void Ttsdlg::deleteRow()
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    QTableWidgetItem *item = DBGridEh1->item(r, 0);
    // A stored reason is deleted from the database first, and the row stays if that fails; an
    // unsaved row is simply removed.
    if (item && item->data(IsStoredRole).toBool()
        && !runGuarded(m_prompter, [&] { OrderStore::deleteReason(m_db, item->data(StoredRole)); }))
        return;
    DBGridEh1->removeRow(r);
}

bool Ttsdlg::post(int row)
{
    QTableWidgetItem *item = DBGridEh1->item(row, 0);
    if (!item)
        return true;
    const QString text = item->text().trimmed();
    const bool stored = item->data(IsStoredRole).toBool();
    // Text is compared after trimming. For example, a stored "A" edited to " A " counts as
    // unchanged and nothing is written.
    if (stored && text == item->data(StoredRole).toString().trimmed())
        return true;
    if (!stored && text.isEmpty())
        return true; // an empty new row is not worth storing
    try {
        if (stored)
            OrderStore::renameReason(m_db, item->data(StoredRole), text);
        else
            OrderStore::addReason(m_db, text);
    } catch (const DbError &e) {
        m_prompter.warning(SystemCaption, isUniqueViolation(e) ? u"退菜原因“"_s + text + u"”已经存在！"_s : e.text());
        m_loading = true;
        // On failure a stored row goes back to its database text and a new row is emptied, which
        // the empty-text check then ignores.
        item->setText(stored ? item->data(StoredRole).toString() : QString());
        m_loading = false;
        return false;
    }
    m_loading = true;
    item->setText(text);
    // After success the trimmed text becomes the row's stored key, so later renames and deletes
    // use it.
    item->setData(StoredRole, text);
    item->setData(IsStoredRole, true);
    m_loading = false;
    return true;
}

void Ttsdlg::BitBtn1Click()
{
    // A pending edit is stored first.
    grid(DBGridEh1)->commitOpenEditor();
    bool any = false;
    // At least one stored reason must exist before any reason can be chosen.
    for (int r = 0; r < DBGridEh1->rowCount() && !any; ++r)
        any = DBGridEh1->item(r, 0) && DBGridEh1->item(r, 0)->data(IsStoredRole).toBool();
    if (!any) {
        m_prompter.ask(Prompter::Message::info(u"请先在表格中编辑退菜原因,然后选择!"_s, SystemCaption));
        DBGridEh1->setFocus();
        return;
    }
    const int r = DBGridEh1->currentRow();
    QTableWidgetItem *item = r >= 0 ? DBGridEh1->item(r, 0) : nullptr;
    const QString reason = item ? item->text().trimmed() : QString();
    if (reason.isEmpty()) {
        m_prompter.ask(Prompter::Message::info(u"请选择一个退菜原因！"_s, SystemCaption));
        return;
    }
    // A new row that still holds text is posted before it is chosen; if posting fails, nothing is
    // chosen and the dialog stays open.
    if (!item->data(IsStoredRole).toBool() && !post(r))
        return;
    ReturnReason = reason;
    ReasonChosen = true;
    accept();
}

bool Ttsdlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && !grid(DBGridEh1)->editing()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down on the last row, or in an empty grid, appends a row; on any other row it moves the
        // selection as usual.
        if (key->key() == Qt::Key_Down
            && (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() == DBGridEh1->rowCount() - 1)) {
            addRow();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            deleteRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
