/*
 * Records an expense that is paid either by the finance office or out of the cash drawer. The
 * constructor builds the form and then loads the proposed entry number, the cashier names and the
 * description phrases, each load under its own guard. The description list always ends with an
 * edit entry: choosing it opens the phrase editor and refills the list from what was saved there.
 * Confirming gathers the fields into an Expenses::Entry, checks it, books it and on any refusal
 * hands fieldWidget to showRefusal. After a booking it may open the drawer, closes the dialog and
 * then shows the booked message.
 */
#include "Drawingdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "FrmEditItem.h"
#include "IniIo.h"
#include "NumberKeyFilter.h"
#include "Operators.h"
#include "Phrases.h"
#include "SettingsKeys.h"
#include "Workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The last item of the description list. ComboBox2Change compares the trimmed current text against
// it, so choosing it opens the editor rather than giving a description.
const QString EditEntry = u"编辑"_s;
}

Tdrawingdlg::Tdrawingdlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"drawingdlg"_s);
    setWindowTitle(u"额外支出"_s);
    setModal(true);

    auto *group = new QGroupBox(this);
    group->setObjectName(u"GroupBox1"_s);
    RadioButton1 = new QRadioButton(Expenses::FromFinance, group);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    // Finance is the default source. BitBtn1Click reads only RadioButton2, so the entry counts as
    // from the drawer exactly when RadioButton2 is checked.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(Expenses::FromDrawer, group);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    auto *sources = new QHBoxLayout;
    sources->addWidget(RadioButton1);
    sources->addWidget(RadioButton2);
    sources->addStretch();

    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(u"Edit1"_s);
    // Shows the proposed number only; after a successful booking it is replaced by the number the
    // booking returned.
    Edit1->setReadOnly(true);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(true);
    // With NoInsert, typed text stays as edit text and is never added to the list, so the list
    // keeps only loaded names.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName(u"Edit2"_s);
    // The amount takes digits with a fractional part.
    NumberKeyFilter::install(Edit2, NumberKeyOptions{.fraction = true});
    ComboBox2 = new QComboBox(group);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    DateTimePicker1 = DateEntry::create(u"DateTimePicker1"_s, group, false, m_context.services().clock);
    Edit3 = new QLineEdit(group);
    Edit3->setObjectName(u"Edit3"_s);

    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(u"提款出处："_s, sources);
    form->addRow(u"入账编号："_s, Edit1);
    form->addRow(u"当班收银员："_s, ComboBox1);
    form->addRow(u"支出金额："_s, Edit2);
    form->addRow(u"支出说明："_s, ComboBox2);
    form->addRow(u"支出日期："_s, DateTimePicker1);
    form->addRow(u"提 款 人："_s, Edit3);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(BitBtn1, &QPushButton::clicked, this, &Tdrawingdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tdrawingdlg::BitBtn2Click);
    // activated is emitted only on a user's choice, not on setCurrentIndex, so the resets in
    // fillDescriptions and ComboBox2Change do not re-enter this slot.
    connect(ComboBox2, &QComboBox::activated, this, &Tdrawingdlg::ComboBox2Change);

    Prompter &prompter = m_context.prompter();
    // Each load runs in its own runGuarded call, so a failing read leaves only its own field empty
    // and the later loads still run.
    runGuarded(prompter, [&] { m_workstation = Workstation::name(m_context.IniIo1()); });
    DateTimePicker1->setDate(m_context.services().clock.now().date());
    runGuarded(prompter, [&] { Edit1->setText(Expenses::proposedNumber(m_context.Bast1())); });
    runGuarded(prompter, [&] {
        ComboBox1->addItems(Operators::names(m_context.ADOConnection1()));
        // If the operator is not among the names, findText gives -1 and nothing is selected.
        // setEditText then still shows the operator, so the cashier defaults to whoever is logged
        // in either way.
        ComboBox1->setCurrentIndex(ComboBox1->findText(m_context.operatorName()));
        ComboBox1->setEditText(m_context.operatorName());
    });
    // Stays empty if the read fails; fillDescriptions still adds the edit entry, so the editor
    // stays reachable.
    QStringList phrases;
    runGuarded(prompter, [&] { phrases = Phrases::read(m_context.IniIo1(), Settings::SpendMemo::Section); });
    fillDescriptions(phrases);
    Edit2->setFocus();
}

// Replaces the list with the phrases plus the edit entry and leaves no description chosen.
// Example: phrases {A, B} give three items, with the edit entry at index 2 and an empty edit text.
void Tdrawingdlg::fillDescriptions(const QStringList &phrases)
{
    ComboBox2->clear();
    ComboBox2->addItems(phrases);
    ComboBox2->addItem(EditEntry);
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QString());
}

void Tdrawingdlg::ComboBox2Change()
{
    // Any other choice stays as the description that was picked.
    if (ComboBox2->currentText().trimmed() != EditEntry)
        return;
    TfrmEditItem editor(m_context.IniIo1(), m_context.prompter(), Settings::SpendMemo::Section, u"drawing"_s, this);
    // The list is refilled only when the editor was accepted and still names this dialog and
    // section; otherwise the old phrases stay.
    if (editor.exec() == QDialog::Accepted && editor.Opener == u"drawing"_s
        && editor.Section == Settings::SpendMemo::Section)
        fillDescriptions(editor.savedPhrases());
    // Moves the selection off the edit entry so it is not taken as the description. If the saved
    // list is empty, index 0 is the edit entry itself.
    ComboBox2->setCurrentIndex(0);
}

// Maps the field named in a refusal to its widget for showRefusal. None, or any field not listed,
// gives nullptr.
QWidget *Tdrawingdlg::fieldWidget(Expenses::Field field) const
{
    switch (field) {
    case Expenses::Field::Amount:
        return Edit2;
    case Expenses::Field::Taker:
        return Edit3;
    case Expenses::Field::Cashier:
        return ComboBox1;
    case Expenses::Field::None:
        break;
    }
    return nullptr;
}

void Tdrawingdlg::BitBtn1Click()
{
    Prompter &prompter = m_context.prompter();
    Expenses::Entry entry;
    entry.shownNumber = Edit1->text();
    entry.fromDrawer = RadioButton2->isChecked();
    // For an editable combo this is the edit text, so a typed name that is not in the list is
    // booked as given.
    entry.cashier = ComboBox1->currentText();
    entry.amount = Edit2->text();
    entry.description = ComboBox2->currentText();
    entry.date = DateTimePicker1->date();
    entry.taker = Edit3->text();
    entry.workstation = m_workstation.trimmed();
    // The check runs before any database work; a shown refusal ends the click with the dialog
    // still open.
    if (showRefusal(prompter, Expenses::check(entry), [this](Expenses::Field f) { return fieldWidget(f); }))
        return;
    // An empty outcome means the booking failed under the guard with its "not booked" message, and
    // the dialog stays open.
    const auto outcome = runGuardedFor(prompter, u"支出没有入帐。"_s, [&] {
        return Expenses::book(m_context.ADOConnection1(), m_context.Bast1(), entry);
    });
    if (!outcome)
        return;
    // The booking can also refuse after the check, with its own field to point at.
    if (showRefusal(prompter, outcome->refusal, [this](Expenses::Field f) { return fieldWidget(f); }))
        return;
    // Shows the number the booking actually assigned, which may differ from the proposal.
    Edit1->setText(outcome->number);
    if (Expenses::opensDrawer(m_context.IniIo1()))
        m_context.OpenCashDrawer();
    // The dialog closes first; the booked message follows once it is gone.
    accept();
    prompter.ask(Expenses::bookedMessage());
}

void Tdrawingdlg::BitBtn2Click()
{
    reject();
}
