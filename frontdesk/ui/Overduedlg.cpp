/*
 * A reminder listing due reservations with a tick box on each row, for cancelling the ticked ones.
 * The global `overduedlg` points at the open reminder, so the main window's clock refills it
 * instead of opening another; the constructor sets it and the destructor clears it. fill reads the
 * due rows and keeps each reservation's id on its row. BitBtn1Click asks about each ticked table
 * in turn, cancels it, and rebuilds the board and tells the peers; while it asks, refill only
 * records that a refill is wanted, and the command fills the list itself when it ends.
 */
#include "Overduedlg.h"

#include "AppContext.h"
#include "BillStore.h"
#include "Board.h"
#include "CommandGuard.h"
#include "Reservations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Toverduedlg *overduedlg = nullptr;

namespace {
// Column 0 of each row carries the reservation id under this role, so the list text is never used
// to find the reservation.
constexpr int IdRole = Qt::UserRole + 1;
}

Toverduedlg::Toverduedlg(AppContext &context, Board *main, QWidget *parent)
    : QDialog(parent), m_context(context), m_main(main)
{
    // Registered before fill runs, so a clock tick arriving while this reminder is open refills it
    // rather than opening a second one.
    overduedlg = this;
    setObjectName(u"overduedlg"_s);
    setWindowTitle(u"预定到期提示"_s);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setHeaderLabels(
        {u"台位名称"_s, u"定用日期"_s, u"定用时间"_s, u"顾客编号"_s, u"联系电话"_s, u"联系人"_s});
    // One width per header label; the loop's count of 6 matches both.
    const int widths[] = {100, 100, 90, 100, 130, 100};
    for (int c = 0; c < 6; ++c)
        ListView1->setColumnWidth(c, widths[c]);

    BitBtn1 = new QPushButton(u"撤消预定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(u"取消退出"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        // Without autoDefault, Enter in the list presses neither button.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 34);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(680, 320);

    connect(BitBtn1, &QPushButton::clicked, this, &Toverduedlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Toverduedlg::BitBtn2Click);
    fill();
}

Toverduedlg::~Toverduedlg()
{
    // Cleared only when it still points here, so destroying an older reminder never unregisters a
    // newer one.
    if (overduedlg == this)
        overduedlg = nullptr;
}

void Toverduedlg::fill()
{
    // Cleared before the guarded read, so a failed read leaves an empty list; ticks are lost on
    // every fill.
    ListView1->clear();
    runGuarded(m_context.prompter(), [&] {
        for (const Reservations::DueRow &r : Reservations::dueRows(m_context.ADOConnection1())) {
            auto *item = new QTreeWidgetItem(
                ListView1,
                {r.tableName, r.date.toString(u"yyyy-MM-dd"_s), r.time, r.customerNo, r.phone, r.customerName});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, IdRole, r.id);
        }
    });
}

void Toverduedlg::refill()
{
    // A refill arriving while the command is asking is deferred: the command fills the list when
    // it finishes, on the No path or at its end.
    if (m_busy) {
        m_refillWanted = true;
        return;
    }
    fill();
}

void Toverduedlg::BitBtn1Click()
{
    if (m_busy)
        return;
    m_busy = true;
    // Reset because this command ends with a fill anyway; only refills that arrive during it
    // count.
    m_refillWanted = false;
    Prompter &prompter = m_context.prompter();
    // Ids and table names are copied first, so the loop works from those copies while the
    // questions are open.
    std::vector<std::pair<qint64, QString>> ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem *item = ListView1->topLevelItem(i); item->checkState(0) == Qt::Checked)
            ticked.emplace_back(item->data(0, IdRole).toLongLong(), item->text(0));
    bool cancelledAny = false;
    // Example: with two rows ticked, the first Yes cancels the first table and rebuilds the board,
    // and a No on the second ends the command with the first still cancelled.
    for (const auto &[id, table] : ticked) {
        if (prompter.ask(BillStore::cancelReservationQuestion(table)) != Prompter::Yes) {
            // No ends the whole command as it stands.
            m_busy = false;
            if (m_refillWanted)
                fill();
            return;
        }
        const auto cancelled
            = runGuardedFor(prompter, [&] { return Reservations::cancel(m_context.ADOConnection1(), id); });
        // A failure stops the loop; tables after it stay uncancelled, and the list is refilled
        // below.
        if (!cancelled)
            break;
        cancelledAny = cancelledAny || cancelled->cancelled;
        // m_main is null in tests; the board is rebuilt and the peers told only when this call
        // actually cancelled something.
        if (m_main && cancelled->cancelled) {
            m_main->RebuildTableBoard();
            m_main->NotifyPeers();
        }
    }
    fill();
    m_busy = false;
    // With nothing ticked the loop never runs and cancelledAny stays false, so a non-empty list
    // ends with the prompt to choose tables.
    if (ListView1->topLevelItemCount() == 0)
        prompter.ask(Reservations::allCancelled());
    else if (!cancelledAny)
        prompter.ask(Reservations::chooseTables());
}

void Toverduedlg::BitBtn2Click()
{
    // An empty list closes without asking.
    if (ListView1->topLevelItemCount() > 0 && m_context.prompter().ask(Reservations::leaveQuestion()) != Prompter::Yes)
        return;
    accept();
}

void Toverduedlg::keyPressEvent(QKeyEvent *event)
{
    // Esc presses "撤消预定", as the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() runs BitBtn1Click, so Esc takes the same path as the button, including the
        // m_busy check.
        BitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
