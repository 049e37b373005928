/*
 * Builds the dialog that adds a run of tables in one go: a prefix, a seat count, an area, a first
 * and last number, and an optional minimum-consumption rule. The constructor lays out the widgets,
 * fixes the tab order, connects the slots and fills the area combo from AreaStore. Checking
 * CheckBox1 opens the rule field and its picker button; the picker is a Tzuidijinlistdlg shown
 * without blocking. On confirm, BitBtn1Click packs the fields into a TableStore::Batch and hands
 * it to TableStore::addBatch. It reports any refusal against the matching widget; on success it
 * calls the added callback and accepts.
 */
#include "Batchdlg.h"

#include "AreaStore.h"
#include "CommandGuard.h"
#include "Errors.h"
#include "NumberKeyFilter.h"
#include "Services.h"
#include "TableStore.h"
#include "Zuidijinlistdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

Tbatchdlg::Tbatchdlg(Services &services, std::function<void()> added, QWidget *parent)
    : QDialog(parent), m_services(services), m_added(std::move(added))
{
    setObjectName(u"batchdlg"_s);
    setWindowTitle(u"台位录入"_s);
    setModal(true);

    auto line = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    Edit1 = line(u"Edit1"_s);
    Edit1->setMaxLength(40);
    Edit2 = line(u"Edit2"_s);
    Edit3 = line(u"Edit3"_s);
    Edit4 = line(u"Edit4"_s);
    // Seats and both numbers accept only the keys NumberKeyFilter lets through.
    for (QLineEdit *e : {Edit2, Edit3, Edit4})
        NumberKeyFilter::install(e);
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    CheckBox1 = new QCheckBox(u"启用最低消费设置"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    Edit5 = line(u"Edit5"_s);
    // Read-only; Enter in it opens the picker just as the button does.
    Edit5->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"…"_s);
    SpeedButton1->setToolTip(u"选择最低消费设置"_s);
    // Hidden label holding the chosen rule's id as text. BitBtn1Click reads it with toInt, so
    // empty or non-numeric text gives 0.
    Label5 = new QLabel(u"id"_s, this);
    Label5->setObjectName(u"Label5"_s);
    Label5->hide();
    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    grid->addWidget(label(u"前  缀"_s), 0, 0, Qt::AlignRight);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(label(u"座位数"_s), 1, 0, Qt::AlignRight);
    grid->addWidget(Edit2, 1, 1, 1, 3);
    grid->addWidget(label(u"区域"_s), 2, 0, Qt::AlignRight);
    grid->addWidget(DBLookupComboBox1, 2, 1, 1, 3);
    grid->addWidget(label(u"录入号"_s), 3, 0, Qt::AlignRight);
    grid->addWidget(Edit3, 3, 1);
    grid->addWidget(label(u"到"_s), 3, 2, Qt::AlignCenter);
    grid->addWidget(Edit4, 3, 3);
    grid->addWidget(CheckBox1, 4, 1, 1, 3);
    auto *rule = new QHBoxLayout;
    rule->setSpacing(2);
    rule->addWidget(Edit5, 1);
    rule->addWidget(SpeedButton1);
    grid->addWidget(label(u"最低消费"_s), 5, 0, Qt::AlignRight);
    grid->addLayout(rule, 5, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    resize(360, 260);
    // Tab walks the fields as they stand, top to bottom (the area was made after the numbers).
    QWidget *order[]
        = {Edit1, Edit2, DBLookupComboBox1, Edit3, Edit4, CheckBox1, Edit5, SpeedButton1, BitBtn1, BitBtn2};
    // Chains each widget to the next, from the prefix down to cancel.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(BitBtn1, &QPushButton::clicked, this, &Tbatchdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tbatchdlg::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tbatchdlg::SpeedButton1Click);
    // SpeedButton1Click returns early while the button is disabled, so Enter here does nothing
    // while the rule is off.
    connect(Edit5, &QLineEdit::returnPressed, this, &Tbatchdlg::SpeedButton1Click);

    // FormShow: the areas, the focus on the prefix, the rule closed.
    runGuarded(m_services.prompter, [this] {
        for (const AreaStore::Area &a : AreaStore(m_services.ADOConnection1).areas())
            DBLookupComboBox1->addItem(a.name);
    });
    // No area is preselected, so an untouched combo sends an empty area to addBatch.
    DBLookupComboBox1->setCurrentIndex(-1);
    // The rule starts closed, matching the unchecked CheckBox1.
    Edit5->setEnabled(false);
    SpeedButton1->setEnabled(false);
    Edit1->setFocus();
}

void Tbatchdlg::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    // Unchecking clears both the shown name and the hidden id, so a rule picked earlier is not
    // saved.
    if (!on) {
        Edit5->clear();
        Label5->clear();
    }
    Edit5->setEnabled(on);
    SpeedButton1->setEnabled(on);
}

void Tbatchdlg::SpeedButton1Click()
{
    if (!SpeedButton1->isEnabled())
        return;
    auto *picker = new Tzuidijinlistdlg(m_services.ADOConnection1, m_services.prompter, u"duo"_s, this);
    // Shown without exec and deleted on close, so this slot returns at once while the picker stays
    // up.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
}

void Tbatchdlg::BitBtn1Click()
{
    TableStore::Batch b;
    // Fields go in as typed, untrimmed, with numbers as text; judging them is left to addBatch.
    b.prefix = Edit1->text();
    b.seats = Edit2->text();
    b.area = DBLookupComboBox1->currentText();
    b.first = Edit3->text();
    b.last = Edit4->text();
    b.minimumConsumption = CheckBox1->isChecked();
    b.ruleName = Edit5->text();
    b.ruleId = Label5->text().trimmed().toInt();
    // The check below returns at once when runGuardedFor gives no value, leaving the dialog open
    // as it is.
    const auto refusal
        = runGuardedFor(m_services.prompter, [&] { return TableStore(m_services.ADOConnection1).addBatch(b); });
    if (!refusal)
        return;
    // The lambda maps each refused field to its widget, and any other field to nullptr; a true
    // result stops here with the dialog open.
    if (showRefusal(m_services.prompter, *refusal, [this](TableStore::Field field) -> QWidget * {
            using F = TableStore::Field;
            switch (field) {
            case F::Prefix:
                return Edit1;
            case F::Seats:
                return Edit2;
            case F::Area:
                return DBLookupComboBox1;
            case F::First:
                return Edit3;
            case F::Last:
                return Edit4;
            case F::RuleName:
                return Edit5;
            default:
                return nullptr;
            }
        }))
        return;
    // The callback is optional and runs while the dialog is still shown.
    if (m_added)
        m_added();
    // Hidden before the message and accepted after it, so the dialog ends with an accepted result.
    hide();
    m_services.prompter.ask(TableStore::batchAddedMessage());
    accept();
}
