/*
 * Seats a reservation picked from a list. The constructor builds the customer search, a detail
 * panel and a grid backed by RecordListModel, then loads the list with no customer number. load
 * runs the query from Reservations::seatingQuery and selects the first row, and showCurrentRow
 * copies that row's table, dates and time into the labels each time the grid's current row
 * changes. SpeedButton3Click narrows the list to one customer once Reservations::lookUpCustomer
 * finds the customer with a reservation. SpeedButton1Click seats the chosen row through
 * Reservations::seat and then either reloads the list after a refusal or hands the new bill to the
 * board and accepts.
 */
#include "Appeareddlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "CustomerWidgets.h"
#include "Database.h"
#include "DisplayFormat.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Reservations.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

} // namespace

Tappeareddlg::Tappeareddlg(AppContext &context, Board *main, QWidget *parent)
    : QDialog(parent), m_context(context), m_main(main)
{
    setObjectName(u"appeareddlg"_s);
    setWindowTitle(u"预定入座"_s);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    SpeedButton3 = new QPushButton(u"查找"_s, this);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    SpeedButton3->setAutoDefault(false);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(u"顾客编号："_s, this));
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(SpeedButton3);

    GroupBox1 = new QGroupBox(u"预定信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    DBText1 = CustomerWidgets::valueLabel(GroupBox1, u"DBText1"_s, 120);
    DBText2 = CustomerWidgets::valueLabel(GroupBox1, u"DBText2"_s, 120);
    DBText3 = CustomerWidgets::valueLabel(GroupBox1, u"DBText3"_s, 120);
    Label6 = CustomerWidgets::valueLabel(GroupBox1, u"Label6"_s, 120);
    auto *form = new QFormLayout(GroupBox1);
    form->setVerticalSpacing(10);
    form->addRow(u"台位名称："_s, DBText1);
    form->addRow(u"预定日期："_s, DBText2);
    form->addRow(u"定用日期："_s, DBText3);
    form->addRow(u"定用时间："_s, Label6);

    m_rows = new RecordListModel(
        {{u"顾客编号"_s, u"顾客编号"_s, 100}, {u"顾客名"_s, u"顾客名"_s, 120}, {u"联系电话"_s, u"联系电话"_s, 140}},
        this);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, this);
    DBGrid1->setRecordModel(m_rows);
    DBGrid1->setMinimumSize(400, 220);

    SpeedButton1 = new QPushButton(u"入座"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setAutoDefault(false);
    // 入座 starts disabled, and SpeedButton1Click also returns early while it is disabled, so
    // seating needs a row clicked or a search that found rows.
    SpeedButton1->setEnabled(false);
    SpeedButton2 = new QPushButton(u"取消"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    SpeedButton2->setAutoDefault(false);
    for (QPushButton *b : {SpeedButton1, SpeedButton2})
        b->setMinimumSize(100, 34);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(searchRow);
    left->addWidget(GroupBox1);
    left->addStretch();
    top->addLayout(left);
    top->addWidget(DBGrid1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(760, 360);

    connect(SpeedButton1, &QPushButton::clicked, this, &Tappeareddlg::SpeedButton1Click);
    // Cancel only rejects; nothing is written.
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tappeareddlg::SpeedButton3Click);
    // Enter in the number field searches just as the 查找 button does.
    connect(Edit1, &QLineEdit::returnPressed, this, &Tappeareddlg::SpeedButton3Click);
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { SpeedButton1->setEnabled(true); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tappeareddlg::SpeedButton1Click);

    Label6->clear();
    load(std::nullopt);
}

void Tappeareddlg::load(const std::optional<QString> &customerNo)
{
    m_customer = customerNo;
    runGuarded(
        m_context.prompter(),
        [&] {
            const auto [sql, values] = Reservations::seatingQuery(customerNo);
            m_rows->load(m_context.ADOConnection1(), sql, values);
            DBGrid1->applyColumns();
        },
        [&] { m_rows->close(); });
    // load runs after every search and refusal, so Qt::UniqueConnection keeps a single connection;
    // without it showCurrentRow would run once per earlier call on each row change.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tappeareddlg::showCurrentRow,
            Qt::UniqueConnection);
    // Moving to row 0 fills the details at once; with no rows showCurrentRow clears them.
    if (DBGrid1->rowCount() > 0)
        DBGrid1->moveTo(0);
    showCurrentRow();
}

void Tappeareddlg::showCurrentRow()
{
    const int row = DBGrid1->currentRow();
    // A negative row means an empty grid or no current row, so all four labels are blanked rather
    // than left showing an earlier reservation.
    if (row < 0) {
        for (QLabel *l : {DBText1, DBText2, DBText3, Label6})
            l->clear();
        return;
    }
    DBText1->setText(m_rows->value(row, u"台位编号"_s).toString().trimmed());
    DBText2->setText(DisplayFormat::text(m_rows->value(row, u"预定日期"_s), GridColumn::Kind::Date));
    DBText3->setText(DisplayFormat::text(m_rows->value(row, u"定用日期"_s), GridColumn::Kind::Date));
    const QTime time = Reservations::timeOf(m_rows->value(row, u"定用时间"_s));
    // A stored time that Reservations::timeOf cannot read leaves the label empty.
    Label6->setText(time.isValid() ? time.toString(u"hh:mm:ss"_s) : QString());
}

void Tappeareddlg::SpeedButton3Click()
{
    Prompter &prompter = m_context.prompter();
    const QString number = Edit1->text().trimmed();
    // An empty result means the lookup failed under the guard and was already reported, so the
    // list and button stay as they were.
    const auto found
        = runGuardedFor(prompter, [&] { return Reservations::lookUpCustomer(m_context.ADOConnection1(), number); });
    if (!found)
        return;
    switch (*found) {
    // Unknown customer: the number field gets the focus again and seating is blocked until a new
    // search succeeds.
    case Reservations::Lookup::UnknownCustomer:
        prompter.ask(Reservations::unknownCustomer());
        CommandGuard::focus(Edit1, true);
        SpeedButton1->setEnabled(false);
        return;
    case Reservations::Lookup::NoReservation:
        prompter.ask(Reservations::customerWithout(number));
        SpeedButton1->setEnabled(false);
        return;
    // The list is reloaded for this number, and 入座 is enabled only if that query returned rows.
    case Reservations::Lookup::Found:
        load(number);
        SpeedButton1->setEnabled(DBGrid1->rowCount() > 0);
        return;
    }
}

void Tappeareddlg::SpeedButton1Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || !SpeedButton1->isEnabled())
        return;
    Prompter &prompter = m_context.prompter();
    // The row's ID identifies the reservation; the trimmed 台位编号 goes to Reservations::seat
    // alongside it.
    const qint64 id = m_rows->value(row, u"ID"_s).toLongLong();
    const QString shown = m_rows->value(row, u"台位编号"_s).toString().trimmed();
    const auto seated = runGuardedFor(prompter, u"没有入座。"_s, [&] {
        return Reservations::seat(m_context.ADOConnection1(), m_context.Bast1(), id, shown);
    });
    if (!seated)
        return;
    // A true result means a refusal was shown. m_customer reloads the same search so the grid
    // matches the database, and the board is rebuilt when there is one.
    if (showRefusal(prompter, seated->refusal)) {
        // Another workstation got there first: show what stands now.
        load(m_customer);
        if (m_main)
            m_main->RebuildTableBoard();
        return;
    }
    // With a board, the other workstations are told and the ordering window opens on the new
    // bill's number, token and area; without one, only the message is shown.
    if (m_main) {
        m_main->announceChange(prompter, Reservations::seatedMessage());
        m_main->openOrderWindow(seated->tableName, seated->bill.number, seated->bill.token, seated->area);
    } else {
        prompter.ask(Reservations::seatedMessage());
    }
    // Accepted only after a seat that was not refused.
    accept();
}
