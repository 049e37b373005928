/*
 * Builds the table reservation window: the table's name, seats and today across the top, a
 * filtered customer grid with the current customer's details beside it, and the day and time to
 * reserve for. The constructor fills the fixed fields and loads the customers once. Each edit of
 * the filter reloads the grid through loadCustomers, which makes the first row current and
 * refreshes the details. Reserving checks for a refusal, asks a yes/no question, then stores the
 * reservation through Reservations::reserve. On success it sets Reserved, updates the board when
 * there is one, and accepts; a refusal from the store rebuilds the board instead.
 */
#include "Prearrangedlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "CustomerWidgets.h"
#include "Customerdlg.h"
#include "Database.h"
#include "DateEntry.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Reservations.h"
#include "TableBoard.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// autoDefault is off, so a button made here does not take the Enter key when it has the focus.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumSize(110, 34);
    return b;
}

} // namespace

Tprearrangedlg::Tprearrangedlg(AppContext &context, const QString &tableName, Board *main, QWidget *parent)
    : QDialog(parent), m_context(context), m_main(main), m_tableName(tableName.trimmed())
{
    setObjectName(u"prearrangedlg"_s);
    setWindowTitle(u"台位预定"_s);

    GroupBox1 = new QGroupBox(u"台位信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    DBText1 = CustomerWidgets::valueLabel(GroupBox1, u"DBText1"_s, 130);
    DBText2 = CustomerWidgets::valueLabel(GroupBox1, u"DBText2"_s, 130);
    Label5 = CustomerWidgets::valueLabel(GroupBox1, u"Label5"_s, 130);
    auto *tableForm = new QHBoxLayout(GroupBox1);
    tableForm->addWidget(new QLabel(u"台位名称："_s, GroupBox1));
    tableForm->addWidget(DBText1);
    tableForm->addWidget(new QLabel(u"座位数："_s, GroupBox1));
    tableForm->addWidget(DBText2);
    tableForm->addStretch();
    tableForm->addWidget(new QLabel(u"今日日期："_s, GroupBox1));
    tableForm->addWidget(Label5);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(u"输入过滤条件："_s, this));
    filterRow->addWidget(Edit1, 1);

    m_customers = new RecordListModel({{u"顾客编号"_s, u"顾客编号"_s, 90},
                                       {u"顾客名"_s, u"顾客名"_s, 110},
                                       {u"性别"_s, u"性别"_s, 50},
                                       {u"联系电话"_s, u"联系电话"_s, 120},
                                       {u"类型"_s, u"类型"_s, 90}},
                                      this);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, this);
    DBGrid1->setRecordModel(m_customers);
    DBGrid1->setMinimumSize(500, 260);

    GroupBox2 = new QGroupBox(u"顾客基本信息"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    DBText3 = CustomerWidgets::valueLabel(GroupBox2, u"DBText3"_s, 130);
    DBText4 = CustomerWidgets::valueLabel(GroupBox2, u"DBText4"_s, 130);
    DBText5 = CustomerWidgets::valueLabel(GroupBox2, u"DBText5"_s, 130);
    DBText6 = CustomerWidgets::valueLabel(GroupBox2, u"DBText6"_s, 130);
    DateTimePicker1 = DateEntry::create(u"DateTimePicker1"_s, GroupBox2, false, m_context.services().clock);
    DateTimePicker2 = new QTimeEdit(GroupBox2);
    DateTimePicker2->setObjectName(u"DateTimePicker2"_s);
    DateTimePicker2->setDisplayFormat(u"HH:mm:ss"_s);
    // The time starts at 00:00; SpeedButton1Click hands it, with whether a row is current, to
    // Reservations::reserveRefusal before anything is asked.
    DateTimePicker2->setTime(QTime(0, 0));
    auto *customerForm = new QFormLayout(GroupBox2);
    customerForm->setVerticalSpacing(10);
    customerForm->addRow(u"顾客名："_s, DBText3);
    customerForm->addRow(u"性  别："_s, DBText4);
    customerForm->addRow(u"联系电话："_s, DBText5);
    customerForm->addRow(u"类  型："_s, DBText6);
    customerForm->addRow(u"定用日期"_s, DateTimePicker1);
    customerForm->addRow(u"定用时间"_s, DateTimePicker2);

    SpeedButton1 = button(this, u"SpeedButton1"_s, u"预定"_s);
    SpeedButton2 = button(this, u"SpeedButton2"_s, u"添加顾客信息"_s);
    SpeedButton3 = button(this, u"SpeedButton3"_s, u"取消"_s);
    auto *side = new QVBoxLayout;
    side->addWidget(GroupBox2);
    side->addStretch();
    side->addWidget(SpeedButton1);
    side->addWidget(SpeedButton2);
    side->addWidget(SpeedButton3);

    auto *middle = new QHBoxLayout;
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addLayout(filterRow);
    gridColumn->addWidget(DBGrid1, 1);
    middle->addLayout(gridColumn, 1);
    middle->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(middle, 1);
    resize(820, 480);

    connect(SpeedButton1, &QPushButton::clicked, this, &Tprearrangedlg::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tprearrangedlg::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a customer row reserves exactly as the 预定 button does, with the same
    // refusal check and question.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tprearrangedlg::SpeedButton1Click);
    // textEdited fires only on the cashier's typing, not on setText, so every keystroke reloads
    // the grid but text set in code does not.
    connect(Edit1, &QLineEdit::textEdited, this, &Tprearrangedlg::Edit1Change);

    // What the window shows when it opens.
    const QDate today = m_context.services().clock.today();
    Label5->setText(today.toString(u"yyyy-MM-dd"_s));
    DateTimePicker1->setDate(today);
    DBText1->setText(m_tableName);
    // The seat count is read under runGuarded with the window's prompter; when no table has this
    // name, 座位数 stays blank.
    runGuarded(m_context.prompter(), [&] {
        if (const auto table
            = m_context.ADOConnection1().rows(u"select 座位数 from 台位信息 where 名称 = ?"_s, {m_tableName});
            !table.empty())
            DBText2->setText(table.front().value(u"座位数"_s).toString());
    });
    // The filter is still empty here, so the first load runs the customer statement of an empty
    // filter.
    loadCustomers();
}

bool Tprearrangedlg::loadCustomers()
{
    // ok is false after a failure; the second callable closes the customer model.
    const bool ok = runGuarded(
        m_context.prompter(),
        [&] {
            // customerQuery returns the statement and its values separately, so the typed text
            // reaches the database as a value.
            const auto [sql, values] = Reservations::customerQuery(Edit1->text());
            m_customers->load(m_context.ADOConnection1(), sql, values);
            DBGrid1->applyColumns();
        },
        [&] { m_customers->close(); });
    // The current customer follows the grid's row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tprearrangedlg::showCurrentCustomer, Qt::UniqueConnection);
    // The connection above uses Qt::UniqueConnection because this runs at every reload and would
    // otherwise add one more connection each time. Moving to row 0 makes the first customer
    // current; with no rows the current row stays below 0.
    if (DBGrid1->rowCount() > 0)
        DBGrid1->moveTo(0);
    // Called directly because moveTo may leave the current row unchanged, for example when row 0
    // was already current or the grid is empty, and then currentRowChanged does not fire.
    showCurrentCustomer();
    return ok;
}

void Tprearrangedlg::showCurrentCustomer()
{
    // A row below 0 means no current customer; every detail label is then cleared.
    const int row = DBGrid1->currentRow();
    auto value = [&](const QString &field) {
        return row < 0 ? QString() : m_customers->value(row, field).toString().trimmed();
    };
    DBText3->setText(value(u"顾客名"_s));
    DBText4->setText(value(u"性别"_s));
    DBText5->setText(value(u"联系电话"_s));
    DBText6->setText(value(u"类型"_s));
}

void Tprearrangedlg::Edit1Change()
{
    // The no-result notice follows only a load that ran; focus then returns to the filter so the
    // cashier can change it.
    if (loadCustomers() && DBGrid1->rowCount() == 0) {
        m_context.prompter().ask(Reservations::noSearchResult());
        CommandGuard::focus(Edit1, true);
    }
}

void Tprearrangedlg::SpeedButton1Click()
{
    Prompter &prompter = m_context.prompter();
    const int row = DBGrid1->currentRow();
    // A refusal ends the command before any question or write; the row check also keeps the value
    // reads below off row -1.
    if (showRefusal(prompter, Reservations::reserveRefusal(row >= 0, DateTimePicker2->time())))
        return;
    const QString customerNo = m_customers->value(row, u"顾客编号"_s).toString().trimmed();
    const QString customerName = m_customers->value(row, u"顾客名"_s).toString();
    if (prompter.ask(Reservations::reserveQuestion(customerName, m_tableName)) != Prompter::Yes)
        return;
    // The request pairs today, from the same clock, with the chosen day and time and the table and
    // customer.
    const Reservations::Request request{m_tableName, customerNo, m_context.services().clock.today(),
                                        DateTimePicker1->date(), DateTimePicker2->time()};
    // An empty result means the store failed, which runGuardedFor has reported under "台位没有预定。";
    // nothing else changes then.
    const auto stored = runGuardedFor(prompter, u"台位没有预定。"_s,
                                      [&] { return Reservations::reserve(m_context.ADOConnection1(), request); });
    if (!stored)
        return;
    if (showRefusal(prompter, stored->refusal)) {
        // The table or the customer changed elsewhere: the board shows what it holds now.
        if (m_main)
            m_main->RebuildTableBoard();
        return;
    }
    // Reserved tells the opener that a reservation was stored. When m_main is null, only this flag
    // and the message below record the success.
    Reserved = true;
    if (m_main) {
        m_main->showTableState(m_tableName, TableBoard::Reserved, QString());
        m_main->ListView1Change();
        m_main->NotifyPeers();
    }
    prompter.ask(Reservations::reservedMessage());
    accept();
}

void Tprearrangedlg::SpeedButton2Click()
{
    // The customer dialog opens with Opener "预定". Afterwards the grid is reloaded with the current
    // filter, so a customer added there can appear, and the first row becomes current again.
    Tcustomerdlg entry(m_context, this);
    entry.Opener = u"预定"_s;
    entry.exec();
    loadCustomers();
}
