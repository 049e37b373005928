/*
 * A non-modal, always-on-top order window for a bill opened from the board. buildPickingWindow
 * supplies the dish menu, order list, total and add and remove buttons. This file adds the header
 * fields, quantity popups and a one-second clock. Dishes go into m_list through add and remove,
 * and refreshList redraws the tree and total from it. Action3 places the order: it checks the
 * header, writes the order through OrderStore::placeOrder, and refreshes the board and peers. It
 * then freezes the list and header and moves the enabled button from ordering to printing. Action4
 * prints a kitchen ticket from m_list. Closing without an order gives the table back once. The
 * global MListDlg points at the live window and is cleared on close and on destruction.
 */
#include "MListDlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "Database.h"
#include "DishPicking.h"
#include "IniIo.h"
#include "NumberKeyFilter.h"
#include "OnTopModals.h"
#include "Placement.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Tickets.h"
#include "Workstation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

// Set by the constructor and cleared by this window's closeEvent and destructor, but only while it
// still points at this window.
TMListDlg *MListDlg = nullptr;

namespace {

// Read-only header box. ClickFocus keeps it out of the Tab order.
QLineEdit *readOnly(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// Yellow base colour marks the two header fields the cashier fills in, the guest count and the
// waiter.
void yellow(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(0xff, 0xf6, 0x9c));
    w->setPalette(p);
}

} // namespace

TMListDlg::TMListDlg(AppContext &context, Board *main, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_context(context), m_main(main)
{
    MListDlg = this;
    setObjectName(u"MListDlg"_s);
    setWindowTitle(u"开单"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    OnTopModals::install();
    Prompter &prompter = m_context.services().prompter;

    // Header: the bill, its table and time, and the two fields the order needs.
    auto *head = new QGroupBox(this);
    head->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(head);
    grid->setHorizontalSpacing(8);
    Edit10 = new QLineEdit(head);
    Edit10->setObjectName(u"Edit10"_s);
    yellow(Edit10);
    NumberKeyFilter::install(Edit10, NumberKeyOptions{.fraction = true});
    ComboBox2 = new QComboBox(head);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->setEditable(true);
    // NoInsert keeps typed waiter names out of the drop-down list.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setMinimumWidth(140);
    yellow(ComboBox2);
    if (ComboBox2->lineEdit())
        yellow(ComboBox2->lineEdit());
    Edit3 = readOnly(head, u"Edit3"_s);
    Edit5 = readOnly(head, u"Edit5"_s);
    Edit4 = readOnly(head, u"Edit4"_s);
    Edit7 = readOnly(head, u"Edit7"_s);
    Label36 = new QLabel(head);
    Label36->setObjectName(u"Label36"_s);
    // Hidden. Its text is read as the order's area when the order is placed.
    Label36->hide();
    grid->addWidget(new QLabel(u"人    数："_s, head), 0, 0);
    grid->addWidget(Edit10, 0, 1);
    grid->addWidget(keyHint(u"【Ctrl+N】"_s, head), 0, 2);
    grid->addWidget(new QLabel(u"开单服务员："_s, head), 0, 3);
    grid->addWidget(ComboBox2, 0, 4);
    grid->addWidget(keyHint(u"【Ctrl+M】"_s, head), 0, 5);
    grid->addWidget(new QLabel(u" 单   号："_s, head), 0, 6);
    grid->addWidget(Edit3, 0, 7);
    grid->addWidget(new QLabel(u"台位名称："_s, head), 1, 0);
    grid->addWidget(Edit4, 1, 1);
    grid->addWidget(new QLabel(u"点菜时间："_s, head), 1, 3);
    grid->addWidget(Edit5, 1, 4);
    grid->addWidget(new QLabel(u"今天日期："_s, head), 1, 6);
    grid->addWidget(Edit7, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(7, 1);

    BitBtn1 = new QPushButton(u"开  单【F10】"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn5 = new QPushButton(u"打  票【F11】"_s, this);
    BitBtn5->setObjectName(u"BitBtn5"_s);
    BitBtn4 = new QPushButton(u"取  消【Esc】"_s, this);
    BitBtn4->setObjectName(u"BitBtn4"_s);
    const PickingParts parts
        = buildPickingWindow(this, head, m_context.ADOConnection1(), prompter,
                             {u"添加【F8】"_s, u"BitBtn2"_s, u"删除【F9】"_s, u"BitBtn3"_s, u"添加数量"_s,
                              u"删除数量"_s, u"Ctr+W选择菜品"_s, u"Ctr+Q选择菜品"_s},
                             {BitBtn1, BitBtn5, BitBtn4});
    ListView1 = parts.list;
    BitBtn2 = parts.add;
    BitBtn3 = parts.remove;
    SpeedButton1 = parts.addQuantity;
    SpeedButton2 = parts.removeQuantity;
    Menu = parts.menu;
    Edit8 = parts.total;
    {
        // The list is disabled once ordered but stays the record of the order: keep its text legible.
        QPalette p = ListView1->palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
            p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
        ListView1->setPalette(p);
    }

    // Each menu offers preset quantities, which run add or remove with that quantity, and an entry
    // that asks for a quantity first.
    PopupMenu1 = quantityMenu(
        this, u"PopupMenu1"_s, [this](double q) { withQuantity(q, &TMListDlg::Action1Execute); },
        [this] { askQuantity(u"添加"_s); });
    PopupMenu2 = quantityMenu(
        this, u"PopupMenu2"_s, [this](double q) { withQuantity(q, &TMListDlg::Action2Execute); },
        [this] { askQuantity(u"删除"_s); });

    // Updates the order time in Edit5 every second from FormShow until the window closes.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMListDlg::tick);

    connect(BitBtn2, &QPushButton::clicked, this, &TMListDlg::Action1Execute);
    connect(BitBtn3, &QPushButton::clicked, this, &TMListDlg::Action2Execute);
    connect(BitBtn1, &QPushButton::clicked, this, &TMListDlg::Action3Execute);
    connect(BitBtn5, &QPushButton::clicked, this, &TMListDlg::Action4Execute);
    connect(BitBtn4, &QPushButton::clicked, this, &TMListDlg::Action5Execute);
    // Opens on press, at the button's bottom-left corner, since mapToGlobal of (0, height) is that
    // corner.
    connect(SpeedButton1, &QToolButton::pressed, this,
            [this] { openAddMenu(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    connect(SpeedButton2, &QToolButton::pressed, this,
            [this] { openRemoveMenu(SpeedButton2->mapToGlobal(QPoint(0, SpeedButton2->height()))); });
    connect(Menu, &DishMenuPanel::dishActivated, this, &TMListDlg::Action1Execute);
    connect(Menu, &DishMenuPanel::singleDishFound, this, [this] { askQuantity(u"添加"_s); });
    connect(Menu, &DishMenuPanel::menuRequested, this, &TMListDlg::openAddMenu);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TMListDlg::Action2Execute);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { openRemoveMenu(ListView1->viewport()->mapToGlobal(at)); });

    // The window sees its keys before its controls do.
    m_keys = new WindowKeys(this);
    // Each shortcut runs only while its button is enabled, so keys follow the same ordered and
    // printed state as the buttons. For example, F8 does nothing once the order is placed.
    auto whileEnabled = [](QPushButton *b, std::function<void()> run) {
        return [b, run] {
            if (b->isEnabled())
                run();
        };
    };
    m_keys->add(Qt::Key_F8, whileEnabled(BitBtn2, [this] { Action1Execute(); }));
    m_keys->add(Qt::Key_F9, whileEnabled(BitBtn3, [this] { Action2Execute(); }));
    m_keys->add(Qt::Key_F10, whileEnabled(BitBtn1, [this] { Action3Execute(); }));
    m_keys->add(Qt::Key_F11, whileEnabled(BitBtn5, [this] { Action4Execute(); }));
    m_keys->add(Qt::Key_Escape, whileEnabled(BitBtn4, [this] { Action5Execute(); }));
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_A),
                [this] { openAddMenu(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_S),
                [this] { openRemoveMenu(SpeedButton2->mapToGlobal(QPoint(0, SpeedButton2->height()))); });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        Edit10->setFocus();
        Edit10->selectAll();
    });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
        ComboBox2->setFocus();
        if (ComboBox2->lineEdit())
            ComboBox2->lineEdit()->selectAll();
    });
    Menu->addKeys(*m_keys,
                  [this] { m_context.services().prompter.ask(Prompter::Message::info(u"请您先选择分类显示！"_s)); });
    // Ctrl+Q moves focus into the dish menu, and Ctrl+W selects the first ordered dish.
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { Menu->focusList(); });
    m_keys->add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] {
        ListView1->setFocus();
        if (QTreeWidgetItem *first = ListView1->topLevelItem(0)) {
            ListView1->setCurrentItem(first);
            first->setSelected(true);
        }
    });
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

TMListDlg::~TMListDlg()
{
    if (MListDlg == this)
        MListDlg = nullptr;
}

void TMListDlg::FormShow()
{
    // The flags, quantity and header fields are reset on every show, because onShow is registered
    // without once.
    Ordered = false;
    Printed = false;
    Quantity = 1.0;
    Edit10->setReadOnly(false);
    ComboBox2->setEnabled(true);
    ButtonFlag(true);
    Menu->clearFinders();
    Edit10->clear();
    Edit5->clear();
    if (m_main)
        Edit4->setText(m_main->currentTableName());
    Edit7->setText(m_context.services().clock.today().toString(u"yyyy-MM-dd"_s));
    Edit10->setFocus();
    Edit8->setText(u"0.0"_s);
    // The waiter list is read again on every show and starts with no waiter chosen: index -1 and
    // empty edit text.
    Menu->load();
    runGuarded(m_context.services().prompter, [this] {
        ComboBox2->clear();
        ComboBox2->addItems(OrderStore::waiters(m_context.ADOConnection1()));
        ComboBox2->setCurrentIndex(-1);
        ComboBox2->setEditText(QString());
    });
    // Ticks once now, so the time is not blank for the first second.
    tick();
    Timer1->start();
}

void TMListDlg::tick()
{
    Edit5->setText(m_context.services().clock.now().time().toString(u"hh:mm:ss"_s));
}

// true enables ordering and disables printing; false swaps them.
void TMListDlg::ButtonFlag(bool flag)
{
    BitBtn1->setEnabled(flag);
    BitBtn5->setEnabled(!flag);
}

// Rebuilds every row from m_list in its order and selects row current if it exists; -1 selects
// none. The total is summed from column 2 of the rebuilt tree.
void TMListDlg::refreshList(int current)
{
    ListView1->clear();
    for (const OrderStore::Line &l : m_list.lines()) {
        auto *item = new QTreeWidgetItem(ListView1);
        setLine(item, l.name, OrderStore::quantityText(l.quantity), OrderStore::amountText(l.amount), l.unit,
                l.category);
    }
    if (current >= 0 && current < ListView1->topLevelItemCount())
        ListView1->setCurrentItem(ListView1->topLevelItem(current));
    Edit8->setText(OrderStore::amountText(sumColumn(ListView1, 2)));
}

void TMListDlg::withQuantity(double quantity, void (TMListDlg::*command)())
{
    runWithQuantity(Quantity, quantity, [this, command] { (this->*command)(); });
}

void TMListDlg::askQuantity(const QString &mode)
{
    // Mode 删除 runs removal after the quantity is asked; any other mode runs add.
    auto command = mode == u"删除"_s ? &TMListDlg::Action2Execute : &TMListDlg::Action1Execute;
    ::askQuantity(m_context.services().prompter, this, mode, Quantity, [this, command] { (this->*command)(); });
}

void TMListDlg::openAddMenu(const QPoint &at)
{
    // The popups open only while add, or for the next method remove, is available.
    if (BitBtn2->isEnabled())
        PopupMenu1->popup(at);
}

void TMListDlg::openRemoveMenu(const QPoint &at)
{
    if (BitBtn3->isEnabled())
        PopupMenu2->popup(at);
}

void TMListDlg::Action1Execute()
{
    if (!BitBtn2->isEnabled())
        return;
    const auto dish = Menu->selectedDish();
    if (!dish) {
        m_context.services().prompter.ask(Prompter::Message::info(u"请您从菜谱中选择菜品！"_s));
        return;
    }
    // add returns the row to select after the redraw.
    refreshList(m_list.add(*dish, Quantity));
}

void TMListDlg::Action2Execute()
{
    if (!BitBtn3->isEnabled())
        return;
    const auto items = ListView1->selectedItems();
    if (items.isEmpty()) {
        m_context.services().prompter.ask(Prompter::Message::info(u"请您从点菜单选择要删除的菜品！"_s));
        return;
    }
    // Only the first selected item counts. Its tree index is also its index in m_list, because
    // refreshList builds the rows in m_list order.
    const int index = ListView1->indexOfTopLevelItem(items.front());
    const OrderStore::Line &line = m_list.lines()[index];
    Money price;
    // The price comes from the current menu by name. If the dish is no longer on the menu, its
    // amount is divided by its quantity: 36 for 2 gives 18. A quantity of 0 leaves the default
    // Money.
    const bool priced = runGuarded(m_context.services().prompter, [&] {
        if (const auto dish = OrderStore::dishByName(m_context.ADOConnection1(), line.name))
            price = dish->price;
        else if (line.quantity > 0)
            price = line.amount.times(1.0 / line.quantity); // left the menu: the price it was ordered at
    });
    if (!priced)
        return;
    // remove reports whether the line is still there. If it is, the same row stays selected; if
    // not, none is.
    const bool kept = m_list.remove(index, price, Quantity);
    refreshList(kept ? index : -1);
}

void TMListDlg::Action3Execute()
{
    if (!BitBtn1->isEnabled())
        return;
    Prompter &prompter = m_context.services().prompter;
    Database &db = m_context.ADOConnection1();
    OrderStore::OrderHeader header;
    // The header is read back from the fields. The date is parsed with the same format Edit7 was
    // filled with.
    header.billNo = Edit3->text().trimmed();
    header.token = BillToken;
    header.table = Edit4->text().trimmed();
    header.area = Label36->text().trimmed();
    header.guests = Edit10->text();
    header.waiter = ComboBox2->currentText();
    header.time = Edit5->text();
    header.date = QDate::fromString(Edit7->text(), u"yyyy-MM-dd"_s);
    // A refusal's field picks the widget that gets focus: waiter goes to ComboBox2, any other
    // field to Edit10.
    if (showRefusal(prompter, OrderStore::checkHeader(header), [this](const QString &field) -> QWidget * {
            if (field == u"waiter"_s)
                return ComboBox2;
            return Edit10;
        }))
        return;
    if (!runGuarded(prompter, [&] { header.workstation = Workstation::name(m_context.IniIo1()); }))
        return;
    // A seat warning is shown but does not stop the order. An empty list returns nullopt, which is
    // handled like a failed placement.
    const auto placed = runGuardedFor(prompter, u"下单没有成功，消费单没有改变：\n"_s,
                                      [&]() -> std::optional<OrderStore::OrderOutcome> {
                                          if (const auto warning = OrderStore::seatWarning(db, header))
                                              prompter.ask(*warning);
                                          if (m_list.isEmpty()) {
                                              prompter.ask(OrderStore::emptyOrderMessage());
                                              return std::nullopt;
                                          }
                                          return OrderStore::placeOrder(db, header, m_list.lines());
                                      });
    // Stops on a guard failure, an empty list, or a refusal shown to the cashier.
    if (!placed || !*placed || showRefusal(prompter, (*placed)->refusal))
        return;
    const OrderStore::OrderOutcome &outcome = **placed;
    // Before any box shows: one the cashier leaves open would keep the other tills' panels behind.
    if (m_main)
        m_main->NotifyPeers();
    // Dishes reported missing were not written. The cashier is told only after the board and peers
    // were updated.
    if (!outcome.missing.isEmpty())
        prompter.warning(u"警告"_s, u"以下菜品已经从菜谱中删除，没有写入消费单：\n"_s + outcome.missing.join(u"、"_s));
    if (m_main) {
        m_main->ListView1Change();
        // The board's bill panel shows the dishes just ordered, not the empty bill it showed at opening.
        m_main->ListView1Click();
    }
    ButtonFlag(false);
    Ordered = true;
    BitBtn4->setText(u"退  出[Esc]"_s);
    // Disables the order list, the dish menu's list and every add and remove control.
    for (QWidget *w :
         {static_cast<QWidget *>(ListView1), static_cast<QWidget *>(Menu->ListView2), static_cast<QWidget *>(BitBtn2),
          static_cast<QWidget *>(BitBtn3), static_cast<QWidget *>(SpeedButton1), static_cast<QWidget *>(SpeedButton2)})
        w->setEnabled(false);
    // The ticket prints the header as written: it may not change any more.
    Edit10->setReadOnly(true);
    ComboBox2->setEnabled(false);
    // Yes is the default answer. Only Yes prints now; otherwise F11 is still available.
    if (prompter.ask(Prompter::Message::question(u"是否要打印下单小票！"_s, u"提示"_s, Prompter::Yes | Prompter::No,
                                                 Prompter::Yes))
        == Prompter::Yes)
        Action4Execute();
}

void TMListDlg::Action4Execute()
{
    if (!BitBtn5->isEnabled())
        return;
    Tickets::Ticket ticket;
    ticket.kind = Tickets::Kind::Order;
    ticket.billNo = Edit3->text().trimmed();
    ticket.table = Edit4->text().trimmed();
    ticket.guests = Edit10->text().trimmed();
    ticket.at = m_context.services().clock.now();
    // Ticket lines are taken from m_list, so they match the order as it stood when placed.
    for (const OrderStore::Line &l : m_list.lines())
        ticket.lines << Tickets::DishLine{l.name, l.quantity, l.unit, QString(), l.category};
    // A failed print leaves Printed false, so leaving still asks.
    if (!printKitchenTicket(m_context, ticket, PrinterFailure::Notice))
        return;
    Printed = true;
    BitBtn4->setText(u"退  出[Esc]"_s);
}

void TMListDlg::Action5Execute()
{
    // Only Printed, not Ordered, skips the question: an order placed but not printed still asks
    // before closing.
    if (!Printed
        && m_context.services().prompter.ask(
               Prompter::Message::question(u"您尚未下单，确信要退出吗？按下Yes退出,按下No取消退出。"_s, u"系统提示"_s))
            != Prompter::Yes)
        return;
    close();
}

void TMListDlg::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to the window's command, not to the dialog's reject.
    if (event->key() == Qt::Key_Escape) {
        // Esc is taken here, so QDialog does not reject; the Esc shortcut in m_keys runs Action5.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMListDlg::reject()
{
    // Every route out goes through closeEvent, so the table is given back on each one.
    close();
}

void TMListDlg::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    // m_gaveBack makes the give-back run at most once, even if close is attempted again.
    if (!Ordered && !m_gaveBack) {
        m_gaveBack = true;
        // After a failure the table stays taken; the cashier can cancel the bill from the board.
        runGuarded(m_context.services().prompter, u"台位没有能够恢复为空闲：\n"_s, [this] {
            // The table is identified by its name, and the bill by its number and BillToken.
            OrderStore::giveBack(m_context.ADOConnection1(), Edit4->text().trimmed(),
                                 {Edit3->text().trimmed(), BillToken});
        });
        if (m_main) {
            // The board is rebuilt before peers are told, so this till already shows the freed
            // table.
            m_main->RebuildTableBoard();
            m_main->NotifyPeers();
        }
    }
    if (MListDlg == this)
        MListDlg = nullptr;
    event->accept();
}
