/*
 * Shared dialog for moving stock. It lays out a target combo, a quantity field, a handler field, a
 * type-filter combo, a StockListView and four buttons. A subclass supplies firstChoices, move,
 * doneMessage and listAfterMove. On the first show both combos are filled and every stock row is
 * listed, and the filters and searches then replace the rows. BitBtn2 builds a request from the
 * tick and the fields and runs move in a guarded call. A refusal reloads the list where needed and
 * points at the field concerned. A success relists the rows, calls m_onMoved, clears the inputs
 * and shows the done message.
 */
#include "StockMoveDialog.h"

#include "CommandGuard.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "SearchFilter.h"
#include "Services.h"
#include "StockListView.h"
#include "Stockfinddlg.h"
#include "WarehouseLists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// autoDefault is off, so Enter goes only to BitBtn2, the default button.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Editable with NoInsert, so typed text filters or is sent without being added to the entries.
QComboBox *combo(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(130);
    return c;
}

QLineEdit *entry(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(100);
    return e;
}

const QString AllRows = u"select * from 库存表 order by ID"_s;

} // namespace

StockMoveDialog::StockMoveDialog(Services &services, Texts texts, QWidget *parent)
    : QDialog(parent), m_services(services), m_texts(std::move(texts))
{
    setObjectName(m_texts.objectName);
    setWindowTitle(m_texts.caption);
    setModal(true);

    ComboBox1 = combo(u"ComboBox1"_s, this);
    Edit1 = entry(u"Edit1"_s, this);
    // The quantity field accepts only number keys, fractions included.
    NumberKeyFilter::install(Edit1, {.fraction = true});
    Edit2 = entry(u"Edit2"_s, this);
    ComboBox2 = combo(u"ComboBox2"_s, this);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    // All four pairs sit on one grid row. Pair n puts its label in column 2n and its widget in
    // 2n+1, so for example 经 手 人 uses columns 4 and 5.
    const auto add = [&](int column, const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        fields->addWidget(l, 0, column * 2);
        fields->addWidget(w, 0, column * 2 + 1);
    };
    add(0, m_texts.firstCaption, ComboBox1);
    add(1, m_texts.quantityCaption, Edit1);
    add(2, u"经 手 人"_s, Edit2);
    add(3, u"类型过滤"_s, ComboBox2);
    // Only the widget columns stretch, so the labels keep their natural width.
    for (int c : {1, 3, 5, 7})
        fields->setColumnStretch(c, 1);

    GroupBox1 = new QGroupBox(u"库存信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    ListView1 = new StockListView(GroupBox1);
    auto *inGroup = new QVBoxLayout(GroupBox1);
    inGroup->addWidget(ListView1);

    BitBtn1 = button(u"BitBtn1"_s, u"库存查询"_s, this);
    BitBtn4 = button(u"BitBtn4"_s, u"显示全部"_s, this);
    BitBtn2 = button(u"BitBtn2"_s, m_texts.commandCaption, this);
    BitBtn2->setDefault(true);
    BitBtn3 = button(u"BitBtn3"_s, u"关闭返回"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn4);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(900, 480);

    connect(BitBtn1, &QPushButton::clicked, this, &StockMoveDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &StockMoveDialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, &StockMoveDialog::BitBtn4Click);
    onUserChange(ComboBox2, [this] { ComboBox2Change(); });
    // Loading on the first show also lets the call to firstChoices reach the subclass; a virtual
    // call made from this constructor would not.
    onShow(*this, [this] { FormShow(); }, {.once = true});
}

Prompter &StockMoveDialog::prompter()
{
    return m_services.prompter;
}

void StockMoveDialog::onUserChange(QComboBox *combo, const std::function<void()> &handler)
{
    // textActivated fires only when the user picks an entry, and textEdited only when the user
    // types, so filling or clearing the combo in code runs no handler.
    connect(combo, &QComboBox::textActivated, this, handler);
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, handler);
}

void StockMoveDialog::fillCombo(QComboBox *combo, const QStringList &names)
{
    // Blocked so that refilling triggers no filter.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void StockMoveDialog::FormShow()
{
    // Both combos load in one guarded block, so a failure loading the types leaves the warehouses
    // unloaded too. The stock list still loads afterwards in its own guarded call.
    runGuarded(prompter(), [this] {
        QStringList types;
        for (const WarehouseLists::Item &i :
             WarehouseLists(m_services.ADOConnection1).items(WarehouseLists::List::GoodsTypes))
            types << i.name;
        fillCombo(ComboBox2, types);
        fillCombo(ComboBox1, firstChoices());
    });
    listAll();
    Edit1->setFocus();
}

int StockMoveDialog::showStatement(const QString &sql, const QVariantList &values)
{
    // Stays -1 when the statement fails. In that case the list is cleared, so no stale rows remain
    // to be ticked.
    int shown = -1;
    runGuarded(
        prompter(), [&] { shown = ListView1->fill(m_services.ADOConnection1, sql, values); },
        [this] { ListView1->clearRows(); });
    return shown;
}

void StockMoveDialog::listAll()
{
    showStatement(AllRows);
}

void StockMoveDialog::listWhere(const QString &column, const QString &text)
{
    SearchFilter filter;
    // Filters the stock rows on the column equalling the combo's text.
    filter.equals(column, text);
    showStatement(filter.statement(u"库存表"_s, u"ID"_s), filter.values());
}

void StockMoveDialog::closeRows()
{
    ListView1->clearRows();
}

int StockMoveDialog::showRows(const QString &sql, const QVariantList &values)
{
    return showStatement(sql, values);
}

void StockMoveDialog::ComboBox2Change()
{
    listWhere(u"货品类型"_s, ComboBox2->currentText());
}

void StockMoveDialog::BitBtn4Click()
{
    {
        // Signals are blocked while the type filter is emptied, so that listAll is the only query
        // run.
        const QSignalBlocker quiet(ComboBox2);
        ComboBox2->setCurrentIndex(-1);
        ComboBox2->setEditText(QString());
    }
    listAll();
}

void StockMoveDialog::BitBtn1Click()
{
    // The search mode comes from the subclass's Texts.
    Tstockfinddlg search(m_services, *this, m_texts.searchMode, this);
    search.exec();
}

QWidget *StockMoveDialog::widgetOf(StockMoves::Field field) const
{
    using F = StockMoves::Field;
    // Maps the field a refusal names to the widget that should take focus. Field::None maps to
    // null.
    switch (field) {
    case F::Target:
        return ComboBox1;
    case F::Quantity:
        return Edit1;
    case F::Handler:
        return Edit2;
    case F::Row:
        return ListView1;
    case F::None:
        break;
    }
    return nullptr;
}

void StockMoveDialog::BitBtn2Click()
{
    // The fields are passed as raw text, and the ticked ID is 0 when no line is ticked; StockMoves
    // checks them.
    const StockMoves::Request request{ListView1->tickedId(), ComboBox1->currentText(), Edit1->text(), Edit2->text()};
    const auto result = runGuardedFor(prompter(), [&] {
        StockMoves moves(m_services.ADOConnection1);
        // The date comes from the clock service, not from the system clock directly.
        return move(moves, request, m_services.clock.today());
    });
    if (!result)
        return; // the failure was shown; the command wrote nothing
    if (result->refusal) {
        // The ticked row went or holds other figures than listed: the list shows it as stored now.
        if (request.rowId > 0 && (result->movement.source.id != 0 || result->refusal->focus == StockMoves::Field::Row))
            runGuarded(prompter(), [this] { ListView1->reload(m_services.ADOConnection1); });
        showRefusal(prompter(), result->refusal, [this](StockMoves::Field f) { return widgetOf(f); });
        return;
    }
    // The rows are refreshed before m_onMoved lets the owner requery, and the inputs are cleared
    // before the done message is shown.
    listAfterMove();
    if (m_onMoved)
        m_onMoved();
    for (QComboBox *c : {ComboBox1, ComboBox2}) {
        // Blocked so that clearing the filter combos does not list the rows again.
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    Edit1->clear();
    Edit2->clear();
    prompter().ask(doneMessage());
}
