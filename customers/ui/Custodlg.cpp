/*
 * Opens a non-modal editor that both adds and modifies customers, fixing its mode at construction
 * from the list's EditMode and deleting itself on close. The list fills it through load when
 * modifying or startNew when adding. A save reads the entries into a draft, lets CustomerStore
 * refuse it or store it, and tells the list to show the result. A modify then closes; an add
 * switches from 保存 to 下一条, which starts the next row. m_storedNumber holds the number known to be
 * stored, which writing a card requires. A referrer number, read from a card or typed, fills the
 * read-only referrer fields.
 */
#include "Custodlg.h"

#include "AppContext.h"
#include "Bast.h"
#include "CommandGuard.h"
#include "Cumgradefdlg.h"
#include "CustomerWidgets.h"
#include "DateEntry.h"
#include "Members.h"
#include "Placement.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *lineEdit(const QString &name, QWidget *parent, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// m_modify is read once here; changing the list's EditMode later does not change an open editor.
Tcustodlg::Tcustodlg(Tcumgradefdlg &list) : QDialog(&list), m_list(list), m_modify(list.EditMode == 1)
{
    setObjectName(u"custodlg"_s);
    setWindowTitle(m_modify ? u"修改顾客信息"_s : u"添加顾客"_s);
    setModal(false);
    // Closing deletes the dialog, which lets the list's QPointer to it become null.
    setAttribute(Qt::WA_DeleteOnClose);

    GroupBox1 = new QGroupBox(u"基本信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Edit1 = lineEdit(u"Edit1"_s, GroupBox1);
    // Customer, ID and referrer numbers are each capped at 20 characters.
    Edit1->setMaxLength(20);
    DBEdit1 = lineEdit(u"DBEdit1"_s, GroupBox1);
    DBEdit3 = lineEdit(u"DBEdit3"_s, GroupBox1);
    DBEdit4 = lineEdit(u"DBEdit4"_s, GroupBox1);
    DBLookupComboBox1 = new QComboBox(GroupBox1);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    dxDBDateEdit1 = DateEntry::create(u"dxDBDateEdit1"_s, GroupBox1, true);
    DBEdit5 = lineEdit(u"DBEdit5"_s, GroupBox1);
    DBEdit6 = lineEdit(u"DBEdit6"_s, GroupBox1);
    DBEdit7 = lineEdit(u"DBEdit7"_s, GroupBox1);
    DBEdit8 = lineEdit(u"DBEdit8"_s, GroupBox1);
    DBEdit9 = lineEdit(u"DBEdit9"_s, GroupBox1);
    DBEdit13 = lineEdit(u"DBEdit13"_s, GroupBox1);
    DBEdit13->setMaxLength(20);
    DBMemo1 = new QPlainTextEdit(GroupBox1);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setFixedHeight(60);
    RadioButton1 = new QRadioButton(u"男"_s, GroupBox1);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    // Male is the default; startNew does not reset the choice.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(u"女"_s, GroupBox1);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    Button1 = CustomerWidgets::button(GroupBox1, u"Button1"_s, u"写卡[F9]"_s);

    auto *sex = new QHBoxLayout;
    sex->addWidget(RadioButton1);
    sex->addWidget(RadioButton2);
    sex->addStretch(1);
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // Puts a caption and widget in columns 0–1 and an optional second pair in columns 2–3. A null
    // right widget leaves columns 2–3 free, as row 6 uses for Button1.
    const auto row
        = [&](int r, const QString &leftCaption, QWidget *left, const QString &rightCaption, QWidget *right) {
              grid->addWidget(new QLabel(leftCaption, GroupBox1), r, 0);
              grid->addWidget(left, r, 1);
              if (right) {
                  grid->addWidget(new QLabel(rightCaption, GroupBox1), r, 2);
                  grid->addWidget(right, r, 3);
              }
          };
    row(0, u"顾客编号"_s, Edit1, u"顾 客 名"_s, DBEdit1);
    grid->addWidget(new QLabel(u"性别"_s, GroupBox1), 1, 0);
    grid->addLayout(sex, 1, 1);
    grid->addWidget(new QLabel(u"类型"_s, GroupBox1), 1, 2);
    grid->addWidget(DBLookupComboBox1, 1, 3);
    row(2, u"联系电话"_s, DBEdit3, u"生日"_s, dxDBDateEdit1);
    row(3, u"电子信箱"_s, DBEdit4, u"身份证号"_s, DBEdit13);
    row(4, u"邮编"_s, DBEdit5, u"通信地址"_s, DBEdit6);
    row(5, u"工作单位"_s, DBEdit7, u"兴趣"_s, DBEdit8);
    row(6, u"爱好"_s, DBEdit9, QString(), nullptr);
    grid->addWidget(Button1, 6, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(u"备注"_s, GroupBox1), 7, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 7, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 170);

    GroupBox2 = new QGroupBox(u"推荐人信息(刷卡或者输入推荐人编号后按回车键,会自动调出推荐人信息)"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    DBEdit10 = lineEdit(u"DBEdit10"_s, GroupBox2);
    DBEdit10->setMaxLength(20);
    // Referrer name, sex and type are read-only: only a lookup fills them.
    DBEdit2 = lineEdit(u"DBEdit2"_s, GroupBox2, true);
    DBEdit12 = lineEdit(u"DBEdit12"_s, GroupBox2, true);
    DBEdit11 = lineEdit(u"DBEdit11"_s, GroupBox2, true);
    SpeedButton1 = new QToolButton(GroupBox2);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"读卡"_s);
    SpeedButton1->setAutoRaise(true);
    auto *referrer = new QGridLayout(GroupBox2);
    referrer->setHorizontalSpacing(10);
    referrer->addWidget(new QLabel(u"编号"_s, GroupBox2), 0, 0);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(DBEdit10, 1);
    numberRow->addWidget(SpeedButton1);
    referrer->addLayout(numberRow, 0, 1);
    referrer->addWidget(new QLabel(u"姓名"_s, GroupBox2), 0, 2);
    referrer->addWidget(DBEdit2, 0, 3);
    referrer->addWidget(new QLabel(u"性别"_s, GroupBox2), 1, 0);
    referrer->addWidget(DBEdit12, 1, 1);
    referrer->addWidget(new QLabel(u"类型"_s, GroupBox2), 1, 2);
    referrer->addWidget(DBEdit11, 1, 3);
    referrer->setColumnStretch(1, 1);
    referrer->setColumnStretch(3, 1);

    BitBtn1 = CustomerWidgets::button(this, u"BitBtn1"_s, u"保存"_s);
    BitBtn3 = CustomerWidgets::button(this, u"BitBtn3"_s, u"下一条"_s);
    BitBtn2 = CustomerWidgets::button(this, u"BitBtn2"_s, u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    Prompter &prompter = m_list.prompter();
    // Wraps a slot so any failure it raises is reported through the list's prompter.
    const auto guard = [this, &prompter](void (Tcustodlg::*slot)()) {
        return [this, &prompter, slot] { runGuarded(prompter, [this, slot] { (this->*slot)(); }); };
    };
    connect(BitBtn1, &QPushButton::clicked, this, guard(&Tcustodlg::BitBtn1Click));
    connect(BitBtn3, &QPushButton::clicked, this, guard(&Tcustodlg::BitBtn3Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, guard(&Tcustodlg::Button1Click));
    connect(SpeedButton1, &QToolButton::clicked, this, guard(&Tcustodlg::SpeedButton1Click));
    // Enter in the referrer number looks the referrer up, just as the read-card button does.
    connect(DBEdit10, &QLineEdit::returnPressed, this, guard(&Tcustodlg::SpeedButton1Click));
    connect(DBEdit12, &QLineEdit::returnPressed, this, guard(&Tcustodlg::SpeedButton1Click));
    // Runs only on the first show: the buttons start in the editing state, modify mode hides 下一条
    // and renames 退出, and the type list is filled.
    onShow(*this,
           [this] {
               ButtonFlag(true);
               if (m_modify) {
                   BitBtn3->hide();
                   BitBtn2->setText(u"取消"_s);
               }
               fillTypes();
           },
           {.once = true});
}

Tcustodlg::~Tcustodlg() = default;

CustomerStore Tcustodlg::store()
{
    // Each call builds a new CustomerStore over the list's database.
    return CustomerStore(m_list.db(), m_list.context().Bast1());
}

void Tcustodlg::fillTypes()
{
    // The type shown before refilling is reselected. A type missing from the new list gives index
    // -1, leaving no selection, and a failed read leaves the list empty.
    const QString type = DBLookupComboBox1->currentText();
    QStringList types;
    runGuarded(m_list.prompter(), [&] { types = store().typeChoices(); });
    DBLookupComboBox1->clear();
    DBLookupComboBox1->addItems(types);
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(type));
}

void Tcustodlg::ButtonFlag(bool flag)
{
    // Save and 下一条 are always opposite: true while a row is being edited, false after an add has
    // been saved.
    BitBtn1->setEnabled(flag);
    BitBtn3->setEnabled(!flag);
}

void Tcustodlg::focusNumber()
{
    activateWindow();
    Edit1->setFocus();
}

void Tcustodlg::showCustomer(const CustomerStore::Customer &c)
{
    DBEdit1->setText(c.name);
    DBEdit3->setText(c.phone);
    DBEdit4->setText(c.email);
    // A stored type that is not among the choices is added so it still shows; an empty type
    // selects nothing.
    if (DBLookupComboBox1->findText(c.type) < 0 && !c.type.isEmpty())
        DBLookupComboBox1->addItem(c.type); // the list is filled when the editor shows
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(c.type));
    DateEntry::setDate(dxDBDateEdit1, c.birthday);
    DBEdit5->setText(c.postcode);
    DBEdit6->setText(c.address);
    DBEdit7->setText(c.employer);
    DBEdit8->setText(c.interests);
    DBEdit9->setText(c.hobbies);
    DBEdit13->setText(c.idNumber);
    DBMemo1->setPlainText(c.remark);
    showReferrer(c.referrer);
}

void Tcustodlg::showReferrer(const CustomerStore::Referrer &r)
{
    DBEdit10->setText(r.number);
    DBEdit2->setText(r.name);
    DBEdit12->setText(r.sex);
    DBEdit11->setText(r.type);
}

void Tcustodlg::startNew()
{
    // A new row: every bound entry empty; the sex choice stays as it was.
    showCustomer(CustomerStore::Customer{});
    // With no old referrer, referrerToSave compares the new one against nothing.
    OldReferrer = {};
    // The new row is not stored, so writing a card is refused until it is saved.
    m_storedNumber.clear();
    // A failing next number was shown by TBast; the number stays empty and the save then asks for one.
    QString number;
    runGuarded(m_list.prompter(), [&] { number = store().nextNumber(); });
    Edit1->setText(number);
    activateWindow();
    DBEdit1->setFocus();
    DBEdit1->selectAll();
}

void Tcustodlg::load(const QString &number)
{
    // m_number is the number the row was loaded under; a save updates that row even if Edit1 has
    // been changed.
    m_number = number.trimmed();
    Edit1->setText(m_number);
    m_storedNumber = m_number;
    const auto stored = runGuardedFor(m_list.prompter(), [&] { return store().find(m_number); });
    // The outer optional is empty when the guarded call failed; the inner one is empty when no row
    // has this number.
    if (!stored || !*stored)
        return; // the save then says the row is gone
    const CustomerStore::Customer &c = **stored;
    showCustomer(c);
    (c.sex == u"男"_s ? RadioButton1 : RadioButton2)->setChecked(true);
    // Kept so the save can compare the referrer as loaded with the one entered.
    OldReferrer = c.referrer;
}

// The entries are taken untrimmed; only the number is trimmed, after the save.
CustomerStore::Customer Tcustodlg::draft() const
{
    CustomerStore::Customer d;
    d.number = Edit1->text();
    d.name = DBEdit1->text();
    d.sex = RadioButton1->isChecked() ? u"男"_s : u"女"_s;
    d.type = DBLookupComboBox1->currentText();
    d.phone = DBEdit3->text();
    d.birthday = DateEntry::dateOf(dxDBDateEdit1);
    d.idNumber = DBEdit13->text();
    d.email = DBEdit4->text();
    d.address = DBEdit6->text();
    d.postcode = DBEdit5->text();
    d.employer = DBEdit7->text();
    d.interests = DBEdit8->text();
    d.hobbies = DBEdit9->text();
    d.remark = DBMemo1->toPlainText();
    d.referrer = {DBEdit10->text(), DBEdit2->text(), DBEdit12->text(), DBEdit11->text()};
    return d;
}

// Maps the field a refusal names to the entry that gets focus; None and any unlisted field give
// null.
QWidget *Tcustodlg::widgetOf(CustomerStore::Field field) const
{
    using F = CustomerStore::Field;
    switch (field) {
    case F::Number:
        return Edit1;
    case F::Name:
        return DBEdit1;
    case F::Phone:
        return DBEdit3;
    case F::Type:
        return DBLookupComboBox1;
    case F::None:
        break;
    }
    return nullptr;
}

void Tcustodlg::BitBtn1Click()
{
    Prompter &prompter = m_list.prompter();
    CustomerStore::Customer d = draft();
    // A refused draft is reported with focus on the offending entry, and nothing is stored.
    if (showRefusal(prompter, CustomerStore::checkSave(d), [this](CustomerStore::Field f) { return widgetOf(f); }))
        return;
    // The referrer saved depends on both the one entered and OldReferrer.
    d.referrer = CustomerStore::referrerToSave(d.referrer, OldReferrer);
    CustomerStore s = store();
    // An update is keyed by m_number, the number loaded, while d carries the number as typed now.
    const CustomerStore::SaveResult result = m_modify ? s.update(m_number, d) : s.insert(d);
    if (result == CustomerStore::SaveResult::Duplicate) {
        prompter.ask(CustomerStore::duplicateMessage());
        CommandGuard::focus(Edit1, true);
        return;
    }
    if (result == CustomerStore::SaveResult::Gone) {
        prompter.ask(CustomerStore::goneMessage());
        return;
    }
    const QString number = d.number.trimmed();
    // From here on, Button1Click accepts this number for writing a card.
    m_storedNumber = number;
    showReferrer(d.referrer);
    prompter.ask(CustomerStore::savedMessage());
    // A modify moves the list to the saved row and closes the editor. An add keeps the editor
    // open, refreshes the list without moving, and disables Save until 下一条.
    if (m_modify) {
        m_list.showSaved(number);
        close();
        return;
    }
    Edit1->setText(number);
    m_list.showSaved();
    ButtonFlag(false);
}

void Tcustodlg::BitBtn3Click()
{
    // Refreshes the list before the next row takes the next free number.
    m_list.refresh();
    startNew();
    Edit1->setFocus();
    ButtonFlag(true);
}

void Tcustodlg::Button1Click()
{
    Prompter &prompter = m_list.prompter();
    const QString number = Edit1->text().trimmed();
    if (number.isEmpty()) {
        prompter.ask(Prompter::Message::warning(u"请先输入会员卡号，在写卡！"_s));
        CommandGuard::focus(Edit1);
        return;
    }
    // The card carries only the number: one that is not stored yet would find nobody, or another
    // customer who takes it first.
    if (number != m_storedNumber) {
        prompter.ask(Prompter::Message::warning(u"请先保存顾客信息，再写卡！"_s));
        // Focus goes to Save while it is enabled, otherwise to the number.
        CommandGuard::focus(BitBtn1->isEnabled() ? static_cast<QWidget *>(BitBtn1) : Edit1);
        return;
    }
    // The row may have been deleted from the list after it was saved here.
    if (!store().find(number)) {
        prompter.ask(Prompter::Message::warning(u"该顾客信息已被删除，无法写卡！"_s));
        return;
    }
    if (!Members::writeCard(number)) {
        // The stored customer stays as saved; only the card is still to be written.
        prompter.ask(Prompter::Message::error(u"初始化失败！请重新写入！"_s));
        return;
    }
    prompter.ask(Prompter::Message::info(u"写卡成功！请继续输入其它信息！"_s));
    CommandGuard::focus(DBEdit1);
}

void Tcustodlg::SpeedButton1Click()
{
    TBast &bast = m_list.context().Bast1();
    QString n;
    // No card, or no reader, uses the typed number. A card that reads as blank leaves n empty,
    // which clears the referrer even if a number was typed.
    if (const std::optional<QString> card = Members::readCard()) {
        if (!card->trimmed().isEmpty()) {
            // A card number that fails the check stops the lookup and leaves the referrer fields
            // as they were.
            const std::optional<QString> checked = Members::checkedNumber(*card);
            if (!checked) {
                bast.ShowMessage(u"卡内的会员编号无效，请检查会员卡！"_s, u"warn"_s);
                CommandGuard::focus(DBEdit10, true);
                return;
            }
            n = *checked;
        }
    } else {
        n = DBEdit10->text().trimmed(); // no card, or no reader: the number typed
    }
    if (n.isEmpty()) {
        showReferrer({});
        return;
    }
    // A customer cannot be their own referrer; the trimmed numbers are compared.
    if (n == Edit1->text().trimmed()) {
        bast.ShowMessage(u"推荐人编号不能与当前顾客编号相同!"_s, u"warn"_s);
        CommandGuard::focus(DBEdit10, true);
        return;
    }
    const std::optional<CustomerStore::Referrer> found = store().lookupReferrer(n);
    if (!found) {
        // The number stays and is saved with the row if the user saves.
        showReferrer({n, {}, {}, {}});
        bast.ShowMessage(u"未检索到拥有此编号的顾客信息,请检查编号输入是否正确!"_s, u"warn"_s);
        CommandGuard::focus(DBEdit10, true);
        return;
    }
    showReferrer(*found);
}
