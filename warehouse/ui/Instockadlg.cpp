/*
 * Enters a new purchase, or pays part of an existing purchase's debt once load has switched Mode
 * to "edit". Typing flows through a chain of slots. Quantity or price fills the total
 * (Edit3Change). The total sets owed and the default payment (Edit5Change). Each payment is
 * checked against what is owed (Edit9Change). 保存 gathers the fields into a PurchaseStore::Draft,
 * which the store checks and saves through buy or payBalance. Any refusal names a Field that
 * widgetOf maps back to the widget to focus. m_onSaved tells the opener after each stored change.
 */
#include "Instockadlg.h"

#include "CommandGuard.h"
#include "Database.h"
#include "DateEntry.h"
#include "Goodsdlg.h"
#include "Money.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Services.h"
#include "StockMoves.h"
#include "Supplyerdlg.h"
#include "WarehouseLists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Field = PurchaseStore::Field;

// The box is editable with NoInsert, so typed text stays the current text without being added to
// the list.
QComboBox *listBox(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(170);
    return c;
}

// Number entries accept a fraction but no minus sign.
QLineEdit *entry(const QString &name, QWidget *parent, bool number = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(170);
    if (number)
        NumberKeyFilter::install(e, NumberKeyOptions{.fraction = true, .minus = false});
    return e;
}

// A field the user reads but does not type into, tinted so that it does not look open for typing.
void lock(QLineEdit *e)
{
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
}

QToolButton *pickButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(u"..."_s);
    return b;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

QString quantityText(const QVariant &stored)
{
    return StockMoves::quantityText(stored.toDouble());
}

// The stored value is read as Money and written in the store's general text form.
QString amountText(const QVariant &stored)
{
    return PurchaseStore::generalText(Money::fromVariant(stored));
}

} // namespace

Tinstockadlg::Tinstockadlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"instockadlg"_s);
    setWindowTitle(u"货品入库"_s);
    setModal(true);

    GroupBox1 = new QGroupBox(u"基本信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // Created in the order of the form, which is also the order Tab follows.
    Edit1 = entry(u"Edit1"_s, GroupBox1);
    SpeedButton1 = pickButton(u"SpeedButton1"_s, GroupBox1);
    ComboBox1 = listBox(u"ComboBox1"_s, GroupBox1);
    ComboBox2 = listBox(u"ComboBox2"_s, GroupBox1);
    ComboBox3 = listBox(u"ComboBox3"_s, GroupBox1);
    ComboBox4 = listBox(u"ComboBox4"_s, GroupBox1);
    Edit3 = entry(u"Edit3"_s, GroupBox1, true);
    Edit4 = entry(u"Edit4"_s, GroupBox1, true);
    Edit5 = entry(u"Edit5"_s, GroupBox1, true);
    Edit6 = entry(u"Edit6"_s, GroupBox1);
    // The supplier is set only through SpeedButton2. The paid and owed fields are computed, never
    // typed.
    lock(Edit6);
    SpeedButton2 = pickButton(u"SpeedButton2"_s, GroupBox1);
    Edit7 = entry(u"Edit7"_s, GroupBox1);
    lock(Edit7);
    Edit8 = entry(u"Edit8"_s, GroupBox1);
    lock(Edit8);
    Edit9 = entry(u"Edit9"_s, GroupBox1, true);
    dxDateEdit1 = DateEntry::create(u"dxDateEdit1"_s, GroupBox1, true, m_services.clock);
    dxDateEdit1->setMinimumWidth(170);

    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int at = 0;
    // The fields are laid out two per row. The caption goes in grid column 0 or 3 and the field
    // next to it, with column 2 as a gap. For example, the fourth field (at 3) lands in row 1,
    // columns 3 and 4.
    auto add = [&](const QString &caption, QWidget *w, QWidget *picker = nullptr) {
        auto *label = new QLabel(caption, GroupBox1);
        label->setBuddy(w);
        const int row = at / 2, column = (at % 2) * 3;
        grid->addWidget(label, row, column);
        if (picker) {
            auto *cell = new QHBoxLayout;
            cell->setSpacing(2);
            cell->addWidget(w, 1);
            cell->addWidget(picker);
            grid->addLayout(cell, row, column + 1);
        } else {
            grid->addWidget(w, row, column + 1);
        }
        ++at;
    };
    add(u"物品名称"_s, Edit1, SpeedButton1);
    add(u"物品类型"_s, ComboBox1);
    add(u"存储库房"_s, ComboBox2);
    add(u"入库单位"_s, ComboBox3);
    add(u"经 手 人"_s, ComboBox4);
    add(u"入库数量"_s, Edit3);
    add(u"物品单价"_s, Edit4);
    add(u"总 金 额"_s, Edit5);
    add(u"供 货 商"_s, Edit6, SpeedButton2);
    add(u"已付金额"_s, Edit7);
    add(u"赊欠金额"_s, Edit8);
    add(u"当前支付"_s, Edit9);
    add(u"入库日期"_s, dxDateEdit1);
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    BitBtn1 = button(u"BitBtn1"_s, u"下一条"_s, this);
    BitBtn2 = button(u"BitBtn2"_s, u"保存"_s, this);
    BitBtn2->setDefault(true);
    BitBtn3 = button(u"BitBtn3"_s, u"退出"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    // The pick lists: the warehouse's lists in the order they were created, the operators by name.
    runGuarded(services.prompter, [&] {
        WarehouseLists lists(services.ADOConnection1);
        using L = WarehouseLists::List;
        for (auto [box, list] : {std::pair{ComboBox1, L::GoodsTypes}, std::pair{ComboBox2, L::Warehouses},
                                 std::pair{ComboBox3, L::StockUnits}})
            for (const WarehouseLists::Item &i : lists.items(list))
                box->addItem(i.name);
        for (const QSqlRecord &r : services.ADOConnection1.rows(u"select 姓名 from 管理员设置 order by 姓名"_s))
            ComboBox4->addItem(r.value(0).toString());
    });
    // Adding items to an empty box selects the first one. Clearing here makes every choice start
    // empty.
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }

    // Quantity and price both drive the total. Edit5's own change then drives the owed amount and
    // the payment.
    connect(Edit3, &QLineEdit::textChanged, this, &Tinstockadlg::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, &Tinstockadlg::Edit3Change);
    connect(Edit5, &QLineEdit::textChanged, this, &Tinstockadlg::Edit5Change);
    connect(Edit9, &QLineEdit::textChanged, this, &Tinstockadlg::Edit9Change);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tinstockadlg::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tinstockadlg::SpeedButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tinstockadlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tinstockadlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

    ClearFields();
    // In edit mode the payment is focused with its text selected; otherwise the goods name is
    // focused.
    onShow(*this,
           [this] {
               if (Mode == u"edit"_s)
                   CommandGuard::focus(Edit9, true);
               else
                   CommandGuard::focus(Edit1);
           },
           {.centre = true, .once = true});
}

void Tinstockadlg::SetSaved(bool saved)
{
    // After a save only 下一条 can be used, so the same purchase cannot be saved twice; before it,
    // only 保存.
    BitBtn1->setEnabled(saved);
    BitBtn2->setEnabled(!saved);
}

void Tinstockadlg::ClearFields()
{
    // Signals are blocked so clearing does not recompute the total or check the payment.
    const QSignalBlocker b3(Edit3), b4(Edit4), b5(Edit5), b9(Edit9);
    for (QLineEdit *e : {Edit1, Edit3, Edit4, Edit5, Edit6, Edit8, Edit9})
        e->clear();
    // Paid starts at 0, so for a new purchase Edit5Change makes the owed amount the whole total.
    Edit7->setText(u"0"_s);
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    DateEntry::setDate(dxDateEdit1, {});
    // A cleared supplier name also drops its ID.
    SupplierId = 0;
}

void Tinstockadlg::load(const QSqlRecord &stored)
{
    // Edit mode hides 下一条 and turns 退出 into a cancel.
    Mode = u"edit"_s;
    m_purchaseId = stored.value(u"ID"_s).toLongLong();
    SupplierId = stored.value(u"供货商ID"_s).toLongLong();
    BitBtn1->hide();
    BitBtn3->setText(u"取消"_s);
    SetSaved(false);
    {
        // The stored figures as they are, not recomputed from one another.
        const QSignalBlocker b3(Edit3), b4(Edit4), b5(Edit5), b9(Edit9);
        ComboBox1->setEditText(stored.value(u"物品类型"_s).toString());
        ComboBox2->setEditText(stored.value(u"库房"_s).toString());
        ComboBox3->setEditText(stored.value(u"单位"_s).toString());
        Edit1->setText(stored.value(u"物品"_s).toString());
        ComboBox4->setEditText(stored.value(u"经手人"_s).toString());
        Edit3->setText(quantityText(stored.value(u"数量"_s)));
        Edit4->setText(amountText(stored.value(u"单价"_s)));
        Edit5->setText(amountText(stored.value(u"总金额"_s)));
        showOwed(stored);
    }
    // The supplier name is looked up by its ID. If it is not found, the field stays empty and
    // draft sends supplier 0.
    Edit6->clear();
    if (const auto supplier = runGuardedFor(
            m_services.prompter, [&] { return PurchaseStore(m_services.ADOConnection1).supplierOf(SupplierId); });
        supplier && !supplier->isEmpty())
        Edit6->setText(supplier->value(u"单位名"_s).toString());
    // The date starts empty for the payment being entered.
    DateEntry::setDate(dxDateEdit1, {});
    // Only the payment, its date, the handler and the supplier change with a payment: what was bought,
    // where and in which unit stays as the stock received it.
    for (QLineEdit *e : {Edit1, Edit3, Edit4, Edit5})
        lock(e);
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButton1, ComboBox1, ComboBox2, ComboBox3})
        w->setEnabled(false);
}

// The whole debt is offered as the payment. Edit9 is blocked, so this raises no too-much check.
void Tinstockadlg::showOwed(const QSqlRecord &stored)
{
    const QSignalBlocker b9(Edit9);
    Edit7->setText(amountText(stored.value(u"已付金额"_s)));
    Edit8->setText(amountText(stored.value(u"赊欠金额"_s)));
    Edit9->setText(Edit8->text());
}

void Tinstockadlg::Edit3Change()
{
    const QString quantity = Edit3->text(), unitPrice = Edit4->text();
    // This runs for a change to either quantity or price, and does nothing while either is blank.
    if (quantity.trimmed().isEmpty() || unitPrice.trimmed().isEmpty())
        return;
    if (const auto amount = PurchaseStore::proposedAmount(quantity, unitPrice)) {
        Edit5->setText(*amount);
        return;
    }
    // A total of earlier figures must not stay: it would be saved as if it were theirs.
    Edit5->clear();
    // A message appears only when the store gives a refusal. Otherwise the total just stays empty.
    if (const auto refusal = PurchaseStore::amountOutOfRange(quantity, unitPrice))
        m_services.prompter.ask(refusal->message);
}

void Tinstockadlg::Edit5Change()
{
    // By default the whole amount is paid at once.
    const auto amount = Money::parse(Edit5->text());
    const auto paid = Money::parse(Edit7->text());
    // If either figure does not parse, owed and payment keep their earlier text.
    if (!amount || !paid)
        return;
    const QString owed = PurchaseStore::generalText(*amount - *paid);
    Edit8->setText(owed);
    // Blocked so that setting the default payment raises no check.
    const QSignalBlocker quiet(Edit9);
    Edit9->setText(owed);
}

// The payment goes back to the full amount owed before the field is focused again.
void Tinstockadlg::paymentBack(bool select)
{
    {
        const QSignalBlocker quiet(Edit9);
        Edit9->setText(Edit8->text());
    }
    CommandGuard::focus(Edit9, select);
}

void Tinstockadlg::Edit9Change()
{
    // A blank payment is left alone, so it can be cleared and retyped.
    if (Edit9->text().trimmed().isEmpty())
        return;
    const auto payment = Money::parse(Edit9->text());
    const auto owed = Money::parse(Edit8->text());
    if (!payment || !owed) {
        // Text that is not an amount is replaced by the owed amount without selecting it.
        paymentBack(false);
        return;
    }
    // For example, with 50.00 owed, typing 60 shows the message and puts 50.00 back, selected.
    if (*payment > *owed) {
        m_services.prompter.ask(PurchaseStore::tooMuchMessage());
        paymentBack(true);
    }
}

PurchaseStore::Draft Tinstockadlg::draft() const
{
    PurchaseStore::Draft d;
    d.goods = Edit1->text();
    d.goodsType = ComboBox1->currentText();
    d.warehouse = ComboBox2->currentText();
    d.unit = ComboBox3->currentText();
    d.handler = ComboBox4->currentText();
    d.quantity = Edit3->text();
    d.unitPrice = Edit4->text();
    d.amount = Edit5->text();
    d.payment = Edit9->text();
    d.date = DateEntry::dateOf(dxDateEdit1);
    // A supplier ID counts only while a supplier name is shown.
    d.supplierId = Edit6->text().trimmed().isEmpty() ? 0 : SupplierId;
    return d;
}

QWidget *Tinstockadlg::widgetOf(Field field) const
{
    switch (field) {
    case Field::Goods:
        return Edit1;
    case Field::GoodsType:
        return ComboBox1;
    case Field::Handler:
        return ComboBox4;
    case Field::Warehouse:
        return ComboBox2;
    case Field::Unit:
        return ComboBox3;
    case Field::Quantity:
        return Edit3;
    case Field::UnitPrice:
        return Edit4;
    case Field::Amount:
        return Edit5;
    case Field::Payment:
        return Edit9;
    case Field::Date:
        return dxDateEdit1;
    // None has no widget, so nullptr comes back for it.
    case Field::None:
        break;
    }
    return nullptr;
}

void Tinstockadlg::BitBtn2Click()
{
    Prompter &p = m_services.prompter;
    const PurchaseStore::Draft d = draft();
    const auto focusOn = [this](Field f) { return widgetOf(f); };
    // showRefusal returns true when the draft is refused; focusOn maps the named field to its
    // widget.
    if (showRefusal(p, PurchaseStore::checkRequired(d), focusOn))
        return;
    // An empty supplier must be confirmed. Any answer but Yes returns to the supplier field.
    if (Edit6->text().trimmed().isEmpty()
        && p.ask(Prompter::Message::question(u"您没有填写供货商信息，是否放弃此信息！"_s)) != Prompter::Yes) {
        CommandGuard::focus(Edit6);
        return;
    }
    if (Mode == u"edit"_s)
        savePayment(d);
    else
        saveNew(d);
}

void Tinstockadlg::saveNew(const PurchaseStore::Draft &d)
{
    Prompter &p = m_services.prompter;
    // One command: after a failure nothing of the purchase was stored, and the editor keeps what was typed.
    const auto result = runGuardedFor(p, PurchaseStore::saveFailedMessage(),
                                      [&] { return PurchaseStore(m_services.ADOConnection1).buy(d); });
    // No result means the save failed, and the guard already showed saveFailedMessage.
    if (!result)
        return;
    // A refusal from buy, such as a value the store rejects, focuses the field it names.
    if (showRefusal(p, result->refusal, [this](Field f) { return widgetOf(f); }))
        return;
    if (m_onSaved)
        m_onSaved();
    // Only a save that went through leaves 下一条 usable.
    SetSaved(true);
}

void Tinstockadlg::savePayment(const PurchaseStore::Draft &d)
{
    Prompter &p = m_services.prompter;
    PurchaseStore store(m_services.ADOConnection1);
    const auto outcome = runGuardedFor(p, PurchaseStore::saveFailedMessage(), [&] {
        // Only the payment, its date, the handler and the supplier go to payBalance, keyed by the
        // stored purchase ID.
        return store.payBalance({m_purchaseId, d.payment, d.date, d.handler, d.supplierId});
    });
    if (!outcome)
        return;
    // The outer optional being empty means the call failed; an empty refusal inside means the
    // payment was stored.
    const std::optional<PurchaseStore::Refusal> &refusal = *outcome;
    if (refusal) {
        p.ask(refusal->message);
        if (refusal->focus == Field::None) {
            // Deleted or paid off at another workstation meanwhile: nothing is left to pay here.
            if (m_onSaved)
                m_onSaved();
            reject();
            return;
        }
        if (refusal->reason == PurchaseStore::Reason::MoreThanOwed) {
            // Part of the debt was paid elsewhere: what is owed now is offered instead.
            if (const auto fresh = runGuardedFor(p, [&] { return store.find(m_purchaseId); });
                fresh && !fresh->isEmpty())
                showOwed(*fresh);
        }
        // The refused field is focused, with its text selected when the refusal asks for that.
        CommandGuard::focus(widgetOf(refusal->focus), refusal->select);
        return;
    }
    p.ask(Prompter::Message::info(u"数据修改成功！"_s));
    if (m_onSaved)
        m_onSaved();
    // A stored payment closes the editor as accepted.
    accept();
}

void Tinstockadlg::BitBtn1Click()
{
    // This starts the next purchase with empty fields and 保存 usable again.
    ClearFields();
    SetSaved(false);
    CommandGuard::focus(Edit1);
}

void Tinstockadlg::SpeedButton1Click()
{
    Tgoodsdlg picker(m_services, u"instocka"_s, this);
    // Cancelling the picker, or accepting without a Taken, leaves every field as it was.
    if (picker.exec() != QDialog::Accepted || !picker.taken())
        return;
    const Tgoodsdlg::Taken &t = *picker.taken();
    if (t.goods)
        Edit1->setText(*t.goods);
    if (t.goodsType)
        ComboBox1->setEditText(*t.goodsType);
    if (t.warehouse)
        ComboBox2->setEditText(*t.warehouse);
    if (t.unit)
        ComboBox3->setEditText(*t.unit);
    if (t.unitPrice) {
        // The current average cost is offered as the purchase price.
        Edit4->setText(*t.unitPrice);
        CommandGuard::focus(Edit4, true);
    }
}

void Tinstockadlg::SpeedButton2Click()
{
    Tsupplyerdlg picker(m_services, this);
    if (picker.exec() != QDialog::Accepted || !picker.chosen())
        return;
    Edit6->setText(picker.chosen()->name);
    // The ID is kept so that draft sends it while Edit6 shows the supplier's name.
    SupplierId = picker.chosen()->id;
}
