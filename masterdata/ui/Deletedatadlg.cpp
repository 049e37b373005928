/*
 * Collects a period and a set of record kinds, then runs DataPurge on them. The constructor builds
 * one checkbox per DataPurge::Item from a single table, which also fills the named CheckBox
 * members and m_items. That lets request() read the ticks without naming each box. BitBtn1Click
 * takes request(), shows any refusal from DataPurge::check, and asks the confirmation question. It
 * then purges and shows the done message; any step that declines ends the sequence.
 */
#include "Deletedatadlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using DataPurge::Item;

Tdeletedatadlg::Tdeletedatadlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"deletedatadlg"_s);
    setWindowTitle(u"数据清理"_s);
    setModal(true);

    Label1 = new QLabel(u"选择所要清理数据的时期区间"_s, this);
    Label1->setObjectName(u"Label1"_s);
    const Clock &clock = m_context.services().clock;
    dxDateEdit1 = DateEntry::create(u"dxDateEdit1"_s, this, true, clock);
    dxDateEdit2 = DateEntry::create(u"dxDateEdit2"_s, this, true, clock);
    for (QDateEdit *d : {dxDateEdit1, dxDateEdit2})
        d->setMinimumWidth(130);
    auto *dates = new QHBoxLayout;
    dates->addWidget(dxDateEdit1, 1);
    dates->addWidget(new QLabel(u"至"_s, this));
    dates->addWidget(dxDateEdit2, 1);

    GroupBox1 = new QGroupBox(u"清理项目"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // Each entry binds a member pointer, its object name and its purge item. The visible caption
    // comes from DataPurge::caption, so a box's text always matches the item it stands for.
    const std::pair<QCheckBox **, std::pair<QString, Item>> boxes[] = {
        {&CheckBox1, {u"CheckBox1"_s, Item::Bills}},        {&CheckBox2, {u"CheckBox2"_s, Item::Shifts}},
        {&CheckBox3, {u"CheckBox3"_s, Item::Reservations}}, {&CheckBox4, {u"CheckBox4"_s, Item::Purchases}},
        {&CheckBox6, {u"CheckBox6"_s, Item::Settlements}},  {&CheckBox7, {u"CheckBox7"_s, Item::CounterSales}},
        {&CheckBox8, {u"CheckBox8"_s, Item::Transfers}},    {&CheckBox9, {u"CheckBox9"_s, Item::Expenses}},
        {&CheckBox10, {u"CheckBox10"_s, Item::Credit}},     {&CheckBox11, {u"CheckBox11"_s, Item::Attendance}},
    };
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(24);
    int index = 0;
    // Boxes go two to a row: index 5 lands at row 5/2 = 2, column 5%2 = 1.
    for (const auto &[member, named] : boxes) {
        auto *box = new QCheckBox(DataPurge::caption(named.second), GroupBox1);
        box->setObjectName(named.first);
        *member = box;
        // m_items keeps each box beside its item in table order, and request() pushes ticked items
        // in that same order.
        m_items.emplace_back(box, named.second);
        grid->addWidget(box, index / 2, index % 2);
        ++index;
    }

    BitBtn1 = new QPushButton(u"清理"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"退出"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(dates);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tdeletedatadlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the window as it stands. With no box ticked, items stays empty and check decides what to
// do with that.
DataPurge::Request Tdeletedatadlg::request() const
{
    DataPurge::Request r;
    for (const auto &[box, item] : m_items)
        if (box->isChecked())
            r.items.push_back(item);
    r.from = DateEntry::dateOf(dxDateEdit1);
    r.to = DateEntry::dateOf(dxDateEdit2);
    return r;
}

void Tdeletedatadlg::BitBtn1Click()
{
    Prompter &p = m_context.prompter();
    const DataPurge::Request r = request();
    // Maps a refused field to the widget that should take focus: only From has one, and every
    // other field gets nullptr.
    const auto field
        = [this](DataPurge::Field f) -> QWidget * { return f == DataPurge::Field::From ? dxDateEdit1 : nullptr; };
    if (showRefusal(p, DataPurge::check(r), field))
        return;
    // Any answer but Yes ends here, before anything is deleted.
    if (p.ask(DataPurge::question(r)) != Prompter::Yes)
        return;
    // runGuardedFor yields an empty result when the purge call fails, and the next line tests that
    // before reading refusal.
    const auto outcome
        = runGuardedFor(p, [&] { return DataPurge::purge(m_context.ADOConnection1(), m_context.operatorName(), r); });
    if (!outcome || showRefusal(p, outcome->refusal))
        return; // the failure or the refusal was shown; nothing was deleted
    p.ask(outcome->doneMessage());
}
