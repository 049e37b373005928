/*
 * Builds the bill review's search dialog. It has a grid of text boxes, editable lists, and date
 * and time entries for the conditions, plus buttons to find, clear or leave. Each show empties the
 * boxes, turns the time window off and reloads the cashier, area and waiter lists from the
 * database. Finding gathers the boxes into a BillReview::Criteria and lets BillReview::search turn
 * it into a filter or a refusal. It then hands the filter to the review given at construction, and
 * the dialog accepts only when that review reports bills found.
 */
#include "Mfinddlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "NumberKeyFilter.h"
#include "ReadSnapshot.h"
#include "Tmtotaldlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The review is held by reference, so it must outlive this dialog; find calls back into it.
Tmfinddlg::Tmfinddlg(AppContext &context, Ttmtotaldlg &review, QWidget *parent)
    : QDialog(parent), m_context(context), m_review(review)
{
    setObjectName(u"mfinddlg"_s);
    setWindowTitle(u"消费单查询"_s);
    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox(u"查询条件"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    // The row helpers below capture this counter by reference and advance it, so the order of
    // their calls is the order of the rows.
    int row = 0;
    const auto caption = [&](const QString &text) { grid->addWidget(new QLabel(text, group), row, 0); };
    const auto edit = [&](const QString &name) {
        auto *e = new QLineEdit(group);
        e->setObjectName(name);
        e->setMaxLength(SearchFilter::MaxTextLength);
        return e;
    };
    const auto combo = [&](const QString &name) {
        auto *c = new QComboBox(group);
        c->setObjectName(name);
        // Editable, so a name not in the list can still be typed as a condition.
        c->setEditable(true);
        c->setMinimumWidth(160);
        return c;
    };
    const auto single = [&](const QString &text, QWidget *w) {
        caption(text);
        // A single box spans columns 1 to 3, the width of a whole from-to pair.
        grid->addWidget(w, row, 1, 1, 3);
        ++row;
    };
    // A pair row puts the caption in column 0, the lower box in 1, the word between in 2, and the
    // upper box with its unit in 3.
    const auto pairRow
        = [&](const QString &text, QWidget *a, const QString &between, QWidget *b, const QString &after) {
              caption(text);
              grid->addWidget(a, row, 1);
              grid->addWidget(new QLabel(between, group), row, 2);
              auto *right = new QHBoxLayout;
              right->addWidget(b);
              // The date row passes an empty unit, so no label is added after its second box.
              if (!after.isEmpty())
                  right->addWidget(new QLabel(after, group));
              grid->addLayout(right, row, 3);
              ++row;
          };
    single(u"单    号"_s, Edit1 = edit(u"Edit1"_s));
    single(u"客户编号"_s, Edit2 = edit(u"Edit2"_s));
    single(u"收 银 员"_s, ComboBox1 = combo(u"ComboBox1"_s));
    single(u"台位名称"_s, Edit3 = edit(u"Edit3"_s));
    const auto amount = [&](const QString &name) {
        QLineEdit *e = edit(name);
        NumberKeyFilter::install(e);
        return e;
    };
    Edit4 = amount(u"Edit4"_s);
    Edit5 = amount(u"Edit5"_s);
    pairRow(u"应付金额"_s, Edit4, u"至"_s, Edit5, u"元"_s);
    Edit6 = amount(u"Edit6"_s);
    Edit7 = amount(u"Edit7"_s);
    pairRow(u"折后金额"_s, Edit6, u"至"_s, Edit7, u"元"_s);
    Edit8 = amount(u"Edit8"_s);
    Edit11 = amount(u"Edit11"_s);
    pairRow(u"实付金额"_s, Edit8, u"至"_s, Edit11, u"元"_s);
    dxDateEdit1 = DateEntry::create(u"dxDateEdit1"_s, group, true);
    dxDateEdit2 = DateEntry::create(u"dxDateEdit2"_s, group, true);
    pairRow(u"营业日期"_s, dxDateEdit1, u"到"_s, dxDateEdit2, QString());
    CheckBox1 = new QCheckBox(u"营业时间"_s, group);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    dxTimeEdit1 = new QTimeEdit(group);
    dxTimeEdit1->setObjectName(u"dxTimeEdit1"_s);
    dxTimeEdit2 = new QTimeEdit(group);
    dxTimeEdit2->setObjectName(u"dxTimeEdit2"_s);
    for (QTimeEdit *t : {dxTimeEdit1, dxTimeEdit2})
        t->setDisplayFormat(u"hh:mm:ss"_s);
    // The time row is laid out by hand because the check box itself takes the caption column.
    grid->addWidget(CheckBox1, row, 0);
    grid->addWidget(dxTimeEdit1, row, 1);
    grid->addWidget(new QLabel(u"到"_s, group), row, 2);
    grid->addWidget(dxTimeEdit2, row, 3);
    ++row;
    ComboBox2 = combo(u"ComboBox2"_s);
    // The payment kinds are filled once here; the other three lists are refilled from the database
    // on every show.
    ComboBox2->addItems(BillReview::paymentKinds());
    single(u"付款方式"_s, ComboBox2);
    single(u"台位区域"_s, ComboBox3 = combo(u"ComboBox3"_s));
    single(u"服 务 员"_s, ComboBox4 = combo(u"ComboBox4"_s));
    outer->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // No button becomes the default that Enter presses while typing in a box.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BitBtn1 = button(u"BitBtn1"_s, u"查找"_s);
    BitBtn3 = button(u"BitBtn3"_s, u"清空"_s);
    BitBtn2 = button(u"BitBtn2"_s, u"退出"_s);
    outer->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tmfinddlg::find);
    connect(BitBtn3, &QPushButton::clicked, this, &Tmfinddlg::clearFields);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Unchecking sets both times back to 00:00 and disables them; checking only enables them,
    // keeping their time.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        for (QTimeEdit *t : {dxTimeEdit1, dxTimeEdit2}) {
            if (!on)
                t->setTime(QTime(0, 0));
            t->setEnabled(on);
        }
    });
}

// Every show starts from empty conditions. Unlike clearFields, it also clears Edit2 and unchecks
// the time window, but it leaves the dates as they were.
void Tmfinddlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit11})
        e->clear();
    CheckBox1->setChecked(false);
    for (QTimeEdit *t : {dxTimeEdit1, dxTimeEdit2}) {
        t->setTime(QTime(0, 0));
        t->setEnabled(false);
    }
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QString());
    fillLists();
    // MoneyFormat is read again on every show.
    runGuarded(m_context.prompter(), [this] { MoneyFormat = m_context.moneyMask(); });
}

void Tmfinddlg::fillLists()
{
    Database &db = m_context.ADOConnection1();
    // Takes the first column of every row, trimmed.
    const auto column = [&](const QString &sql) {
        QStringList out;
        for (const QSqlRecord &r : db.rows(sql))
            out << r.value(0).toString().trimmed();
        return out;
    };
    runGuarded(m_context.prompter(), [&] {
        ReadSnapshot snapshot(db);
        const QStringList cashiers = column(u"select 姓名 from 管理员设置 order by 编号"_s);
        const QStringList areas = column(u"select 区域名 from 台位区域设置 order by ID"_s);
        const QStringList waiters = column(u"select 姓名 from 员工信息 order by 编号"_s);
        const std::pair<QComboBox *, const QStringList *> lists[]
            = {{ComboBox1, &cashiers}, {ComboBox3, &areas}, {ComboBox4, &waiters}};
        // Each list is replaced and then left with no choice and empty text, so it sets no
        // condition until one is picked or typed.
        for (const auto &[box, items] : lists) {
            box->clear();
            box->addItems(*items);
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
    });
}

// The texts go across unchecked; find passes them to BillReview::search, whose refusal names the
// field at fault.
BillReview::Criteria Tmfinddlg::criteria() const
{
    BillReview::Criteria c;
    c.billNo = Edit1->text();
    c.customerNo = Edit2->text();
    c.cashier = ComboBox1->currentText();
    c.table = Edit3->text();
    c.dueFrom = Edit4->text();
    c.dueTo = Edit5->text();
    c.discountedFrom = Edit6->text();
    c.discountedTo = Edit7->text();
    c.paidFrom = Edit8->text();
    c.paidTo = Edit11->text();
    c.dateFrom = DateEntry::dateOf(dxDateEdit1);
    c.dateTo = DateEntry::dateOf(dxDateEdit2);
    // The times are copied whether or not the window is on; when it is off they are 00:00, since
    // unchecking resets them.
    c.timeWindow = CheckBox1->isChecked();
    c.timeFrom = dxTimeEdit1->time();
    c.timeTo = dxTimeEdit2->time();
    c.payment = ComboBox2->currentText();
    c.area = ComboBox3->currentText();
    c.waiter = ComboBox4->currentText();
    return c;
}

// Maps a refused field to its box so that showRefusal can point at it. Any field not listed, None
// included, gives nullptr.
QWidget *Tmfinddlg::widgetOf(BillReview::Field field) const
{
    using F = BillReview::Field;
    switch (field) {
    case F::BillNo:
        return Edit1;
    case F::CustomerNo:
        return Edit2;
    case F::Cashier:
        return ComboBox1;
    case F::Table:
        return Edit3;
    case F::DueFrom:
        return Edit4;
    case F::DueTo:
        return Edit5;
    case F::DiscountedFrom:
        return Edit6;
    case F::DiscountedTo:
        return Edit7;
    case F::PaidFrom:
        return Edit8;
    case F::PaidTo:
        return Edit11;
    case F::Area:
        return ComboBox3;
    case F::Waiter:
        return ComboBox4;
    case F::None:
        break;
    }
    return nullptr;
}

void Tmfinddlg::find()
{
    Prompter &p = m_context.prompter();
    const BillReview::Search s = BillReview::search(criteria());
    // When showRefusal returns true, the search stops here.
    if (showRefusal(p, s.refusal, [this](BillReview::Field f) { return widgetOf(f); }))
        return;
    // An empty filter means no condition was given.
    if (s.filter.isEmpty()) {
        p.information(u"提示"_s, u"请您输入查询条件！"_s);
        return;
    }
    // A negative count means the review has already reported a failure. A positive count closes
    // the dialog with accept, and zero says so and empties the review.
    const int found = m_review.showBills(s.filter);
    if (found < 0)
        return; // the failure was shown
    if (found > 0) {
        accept();
        return;
    }
    p.information(u"提示"_s, u"库中不存在符合查询条件的信息！"_s);
    m_review.showNothing();
}

// Leaves Edit2 and the time window as they are, and sets both dates to a null QDate.
void Tmfinddlg::clearFields()
{
    for (QLineEdit *e : {Edit1, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit11})
        e->clear();
    DateEntry::setDate(dxDateEdit1, QDate());
    DateEntry::setDate(dxDateEdit2, QDate());
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}
