/*
 * Corrects one stock row by hand. The constructor lays out the fields, fills the three pick lists,
 * loads the row and focuses the goods name on first show. Typing a quantity or unit cost proposes
 * a new total value. "确定" checks the required fields, then passes the typed text, the row last
 * read (m_shown) and the operator to StockCorrection::save and acts on its outcome. done() lets
 * the dialog close only once Finished is set, and only the Saved and Gone outcomes and "取消" set
 * it.
 */
#include "Stockeditdlg.h"

#include "CommandGuard.h"
#include "DateEntry.h"
#include "Goodsdlg.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"
#include "Services.h"
#include "StockCorrection.h"
#include "StockMoves.h"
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

// Editable, so a name missing from the pick list can still be typed; load sets the stored name as
// edit text whether or not the list holds it.
QComboBox *listBox(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setMinimumWidth(180);
    return c;
}

QLineEdit *entry(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(180);
    return e;
}

} // namespace

Tstockeditdlg::Tstockeditdlg(Services &services, const QString &operatorName, const StockRow &row, QWidget *parent)
    : QDialog(parent), m_services(services), m_operator(operatorName)
{
    setObjectName(u"stockeditdlg"_s);
    setWindowTitle(u"库存修改"_s);
    setModal(true);

    auto *group = new QGroupBox(u"基本信息"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    Edit1 = entry(u"Edit1"_s, group);
    SpeedButton1 = new QToolButton(group);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"..."_s);
    ComboBox1 = listBox(u"ComboBox1"_s, group);
    ComboBox2 = listBox(u"ComboBox2"_s, group);
    ComboBox3 = listBox(u"ComboBox3"_s, group);
    Edit3 = entry(u"Edit3"_s, group);
    Edit4 = entry(u"Edit4"_s, group);
    Edit5 = entry(u"Edit5"_s, group);
    // Quantity, unit cost and value take fractional numbers but no minus sign.
    for (QLineEdit *e : {Edit3, Edit4, Edit5})
        NumberKeyFilter::install(e, NumberKeyOptions{.fraction = true, .minus = false});
    Label6 = new QLabel(u"入库日期"_s, group);
    Label6->setObjectName(u"Label6"_s);
    DateTimePicker1 = DateEntry::create(u"DateTimePicker1"_s, group, false, m_services.clock);
    Label7 = new QLabel(u"进货单号"_s, group);
    Label7->setObjectName(u"Label7"_s);
    Edit6 = entry(u"Edit6"_s, group);
    Edit6->setReadOnly(true);
    SpeedButton2 = new QToolButton(group);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    // The in-date, the purchase number and its button are still filled by load, but they stay
    // hidden and are never placed in the grid.
    for (QWidget *w : std::initializer_list<QWidget *>{Label6, DateTimePicker1, Label7, Edit6, SpeedButton2})
        w->hide();

    auto *grid = new QGridLayout(group);
    int line = 0;
    // Each call puts the caption (bound as buddy) in column 0, the field in column 1 and any extra
    // widget in column 2 on the next grid line, so the order of the calls sets the order on
    // screen.
    auto add = [&](const QString &caption, QWidget *w, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, group);
        label->setBuddy(w);
        grid->addWidget(label, line, 0);
        grid->addWidget(w, line, 1);
        if (extra)
            grid->addWidget(extra, line, 2);
        ++line;
    };
    add(u"物品名称"_s, Edit1, SpeedButton1);
    add(u"物品类型"_s, ComboBox1);
    add(u"存储库房"_s, ComboBox2);
    add(u"存货单位"_s, ComboBox3);
    add(u"存货数量"_s, Edit3);
    add(u"存货单价"_s, Edit4);
    add(u"总 价 值"_s, Edit5);

    BitBtn2 = new QPushButton(u"确定"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(u"取消"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // The pick lists in the order the items were created.
    runGuarded(services.prompter, [&] {
        WarehouseLists lists(services.ADOConnection1);
        using L = WarehouseLists::List;
        // Names are only appended here; the stored values come later from load as edit text.
        for (auto [box, list] : {std::pair{ComboBox1, L::GoodsTypes}, std::pair{ComboBox2, L::Warehouses},
                                 std::pair{ComboBox3, L::StockUnits}})
            for (const WarehouseLists::Item &i : lists.items(list))
                box->addItem(i.name);
    });

    // Quantity and unit cost share one slot, so a change to either one proposes a new value in
    // Edit5.
    connect(Edit3, &QLineEdit::textChanged, this, &Tstockeditdlg::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, &Tstockeditdlg::Edit3Change);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tstockeditdlg::SpeedButton1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tstockeditdlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tstockeditdlg::BitBtn3Click);

    // Runs after the connections are made, but its signal blockers keep the stored value in Edit5
    // from being recomputed.
    load(row);
    onShow(*this, [this] { CommandGuard::focus(Edit1); }, {.centre = true, .once = true});
}

void Tstockeditdlg::load(const StockRow &row)
{
    // save compares against this copy, so it must hold the row that is on screen now.
    m_shown = row;
    // The stored value shows as it is, not as the product of quantity and cost.
    const QSignalBlocker b3(Edit3), b4(Edit4);
    Edit1->setText(row.goods);
    Edit3->setText(StockMoves::quantityText(row.quantity));
    Edit4->setText(StockCorrection::generalText(row.unitCost.toDouble()));
    Edit5->setText(StockCorrection::generalText(row.value.toDouble()));
    Edit6->setText(QString::number(row.purchaseId));
    ComboBox1->setEditText(row.goodsType);
    ComboBox2->setEditText(row.warehouse);
    ComboBox3->setEditText(row.unit);
    // An invalid stored date leaves the picker at its own default.
    if (row.inDate.isValid())
        DateTimePicker1->setDate(row.inDate);
}

void Tstockeditdlg::Edit3Change()
{
    // When no value is proposed, Edit5 keeps its text, including a total the user typed.
    if (const auto value = StockCorrection::proposedValue(Edit3->text(), Edit4->text()))
        Edit5->setText(*value);
}

void Tstockeditdlg::SpeedButton1Click()
{
    Tgoodsdlg picker(m_services, u"stockedit"_s, this);
    // Edit1 changes only when the picker is accepted and what it took carries a goods name.
    if (picker.exec() == QDialog::Accepted && picker.taken() && picker.taken()->goods)
        Edit1->setText(*picker.taken()->goods);
}

void Tstockeditdlg::BitBtn2Click()
{
    Prompter &p = m_services.prompter;
    // The checks run in this order, and only the first blank field counts (whitespace alone is
    // blank). For example, with the name filled and both the unit and the type blank, only
    // "请您填写单位！" shows, focus goes to ComboBox3 and nothing is saved.
    const std::pair<QWidget *, QString> required[] = {{Edit1, u"请您填写名称！"_s},
                                                      {ComboBox3, u"请您填写单位！"_s},
                                                      {ComboBox1, u"请您填写类型！"_s},
                                                      {ComboBox2, u"请您选择存储库房！"_s},
                                                      {Edit4, u"请您选择单价！"_s},
                                                      {Edit3, u"请您填写入库数量！"_s},
                                                      {Edit5, u"请您填写入库物品总价值金额！"_s}};
    for (const auto &[w, message] : required) {
        // The list holds only combo boxes and line edits, so anything that is not a combo is read
        // as a line edit.
        const QString text = qobject_cast<QComboBox *>(w) ? static_cast<QComboBox *>(w)->currentText()
                                                          : static_cast<QLineEdit *>(w)->text();
        if (text.trimmed().isEmpty()) {
            p.ask(Prompter::Message::info(message));
            CommandGuard::focus(w);
            return;
        }
    }
    // The text goes unparsed; a quantity, cost or value that can't be read returns as the
    // BadNumber outcome.
    const StockCorrection::Typed typed{Edit1->text(),
                                       ComboBox1->currentText(),
                                       ComboBox2->currentText(),
                                       ComboBox3->currentText(),
                                       Edit3->text(),
                                       Edit4->text(),
                                       Edit5->text()};
    // When the save fails with this error, there is no result and the dialog stays open with the
    // fields as typed.
    const auto result = runGuardedFor(p, Prompter::Message::error(u"数据库发生异常，库存修改失败！"_s), [&] {
        return StockCorrection(m_services.ADOConnection1).save(m_shown, typed, m_operator);
    });
    if (!result)
        return;
    using O = StockCorrection::Outcome;
    switch (result->outcome) {
    case O::Saved:
        // The signal goes out before the message, so an opener that requeries on it already shows
        // the stored row.
        Q_EMIT saved();
        Finished = true;
        p.ask(Prompter::Message::info(u"数据修改成功！"_s, u"成功"_s));
        accept();
        return;
    case O::BadNumber: {
        p.ask(*result->refusal);
        using F = StockCorrection::Result::Field;
        // Quantity goes to Edit3, unit cost to Edit4, and any other field to Edit5.
        CommandGuard::focus(result->focus == F::Quantity ? Edit3 : result->focus == F::UnitCost ? Edit4 : Edit5, true);
        return;
    }
    case O::NoWarehouse:
        p.ask(*result->refusal);
        CommandGuard::focus(ComboBox2);
        return;
    case O::Changed:
        p.ask(*result->refusal);
        // The fresh stored row replaces both the fields and m_shown, so the next "确定" is checked
        // against it; what was typed is lost.
        load(*result->fresh);
        return;
    case O::Gone:
        p.ask(*result->refusal);
        // The row is no longer stored. The editor still emits saved so that the opener requeries
        // and drops the row, then closes without accepting.
        Finished = true;
        Q_EMIT saved();
        reject();
        return;
    // Only the refusal shows; the editor stays open until "取消".
    case O::NoRight:
        p.ask(*result->refusal);
        return;
    }
}

void Tstockeditdlg::BitBtn3Click()
{
    Finished = true;
    reject();
}

// accept() and reject() both end here as well, which is why every closing path sets Finished
// first.
void Tstockeditdlg::done(int result)
{
    // Esc and the close box do nothing while the correction is open.
    if (!Finished)
        return;
    QDialog::done(result);
}
