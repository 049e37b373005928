/*
 * A non-modal employee editor that the staff list opens in add or modify mode, fixed from the
 * list's EditMode when it is built. The list fills it through startNew or load. On the first show
 * it sets the buttons and refills the duty choices from the store. Saving gathers the widgets into
 * a Draft, and EmployeeStore checks it, naming the field at fault so its widget can be pointed to.
 * Then it inserts or updates and has the list reload on the saved row. After an add, "下一条" clears
 * the form for another employee, while modify mode closes after saving.
 */
#include "Empinfordlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "Employeedlg.h"
#include "Errors.h"
#include "Placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Editable, so values outside the list can be typed, and the given text shows even when it is none
// of the items.
QComboBox *choiceBox(const QString &name, const QStringList &items, const QString &text, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->addItems(items);
    box->setEditText(text);
    return box;
}

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// The mode is read once here, so the list must set EditMode before building the editor.
Tempinfordlg::Tempinfordlg(Temployeedlg &list) : QDialog(&list), m_list(list), m_modify(list.EditMode == 1)
{
    setObjectName(u"empinfordlg"_s);
    setWindowTitle(m_modify ? u"修改员工"_s : u"添加员工"_s);
    setModal(false);
    // Closing deletes the dialog, which is how the list's pointer to it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);

    GroupBox1 = new QGroupBox(u"基本信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Edit1 = lineEdit(u"Edit1"_s, GroupBox1);
    Edit1->setReadOnly(true);
    DBEdit2 = lineEdit(u"DBEdit2"_s, GroupBox1);
    ComboBox2 = choiceBox(u"ComboBox2"_s, EmployeeStore::sexes(), u"女"_s, GroupBox1);
    ComboBox1 = choiceBox(u"ComboBox1"_s, EmployeeStore::fixedDuties(), u"服务员"_s, GroupBox1);
    DBEdit3 = lineEdit(u"DBEdit3"_s, GroupBox1);
    DBMemo1 = new QPlainTextEdit(GroupBox1);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setFixedHeight(72);
    CheckBox1 = new QCheckBox(m_modify ? u"修改考勤密码"_s : u"添加考勤密码"_s, GroupBox1);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    Edit2 = lineEdit(u"Edit2"_s, GroupBox1);
    Edit3 = lineEdit(u"Edit3"_s, GroupBox1);
    for (QLineEdit *e : {Edit2, Edit3}) {
        e->setEchoMode(QLineEdit::Password);
        // The password fields start disabled and follow the check box through CheckBox1Click.
        e->setEnabled(false);
    }

    auto *form = new QFormLayout(GroupBox1);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->addRow(u"员工编号"_s, Edit1);
    form->addRow(u"员工姓名"_s, DBEdit2);
    form->addRow(u"员工性别"_s, ComboBox2);
    form->addRow(u"员工职务"_s, ComboBox1);
    form->addRow(u"联系电话"_s, DBEdit3);
    form->addRow(u"备注"_s, DBMemo1);
    form->addRow(QString(), CheckBox1);
    form->addRow(u"考勤密码"_s, Edit2);
    form->addRow(u"确认密码"_s, Edit3);

    BitBtn1 = new QPushButton(u"保存"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn3 = new QPushButton(u"下一条"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn2 = new QPushButton(u"退出"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn2})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(BitBtn1, &QPushButton::clicked, this, &Tempinfordlg::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tempinfordlg::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(CheckBox1, &QCheckBox::toggled, this, &Tempinfordlg::CheckBox1Click);
    // Runs at the first show only. Save is enabled and Next disabled, and modify mode hides Next
    // and relabels exit as cancel.
    onShow(*this,
           [this] {
               ButtonFlag(true);
               if (m_modify) {
                   BitBtn3->hide();
                   BitBtn2->setText(u"取消"_s);
               }
               // The list calls load before show, so in modify mode the stored duty is already in
               // the box when this refill keeps it.
               fillDuties();
           },
           {.once = true});
}

Tempinfordlg::~Tempinfordlg() = default;

EmployeeStore Tempinfordlg::store()
{
    // A fresh store is built on each call from the list's database and the context's Bast1.
    return EmployeeStore(m_list.db(), m_list.context().Bast1());
}

void Tempinfordlg::fillDuties()
{
    // The duty already in the box (the modified employee's) stays, also when it is no longer offered.
    const QString text = ComboBox1->currentText();
    QStringList duties;
    // When loading the choices fails, only the fixed duties are offered.
    if (!runGuarded(m_list.prompter(), [&] { duties = store().dutyChoices(); }))
        duties = EmployeeStore::fixedDuties();
    ComboBox1->clear();
    ComboBox1->addItems(duties);
    ComboBox1->setEditText(text);
}

void Tempinfordlg::ButtonFlag(bool flag)
{
    BitBtn1->setEnabled(flag);
    BitBtn3->setEnabled(!flag);
}

void Tempinfordlg::focusName()
{
    activateWindow();
    DBEdit2->setFocus();
}

void Tempinfordlg::startNew()
{
    DBEdit2->clear();
    DBEdit3->clear();
    DBMemo1->clear();
    // A failing next number was shown by TBast; the number stays empty and the save then fails.
    QString number;
    runGuarded(m_list.prompter(), [&] { number = store().nextNumber(); });
    Edit1->setText(number);
    focusName();
}

void Tempinfordlg::load(const QSqlRecord &listRow)
{
    // The key is trimmed for lookup and update, while Edit1 shows the list's value as it stands.
    m_number = listRow.value(u"编号"_s).toString().trimmed();
    Edit1->setText(listRow.value(u"编号"_s).toString());
    // The list row is the fallback, with an empty password. It is replaced only when the store
    // finds the stored row.
    EmployeeStore::Employee e{m_number,
                              listRow.value(u"姓名"_s).toString(),
                              listRow.value(u"性别"_s).toString(),
                              listRow.value(u"类型"_s).toString(),
                              listRow.value(u"联系方式"_s).toString(),
                              QString(),
                              listRow.value(u"备注"_s).toString()};
    runGuarded(m_list.prompter(), [&] {
        if (std::optional<EmployeeStore::Employee> stored = store().find(m_number))
            e = *stored;
    });
    DBEdit2->setText(e.name);
    ComboBox2->setEditText(e.sex);
    ComboBox1->setEditText(e.duty);
    DBEdit3->setText(e.phone);
    DBMemo1->setPlainText(e.remark);
    // The password fields are always cleared, so a stored password is never shown.
    Edit2->clear();
    Edit3->clear();
}

EmployeeStore::Draft Tempinfordlg::draft() const
{
    EmployeeStore::Draft d;
    d.number = Edit1->text();
    d.name = DBEdit2->text();
    d.sex = ComboBox2->currentText();
    d.duty = ComboBox1->currentText();
    d.phone = DBEdit3->text();
    d.remark = DBMemo1->toPlainText();
    d.setPassword = CheckBox1->isChecked();
    d.password = Edit2->text();
    d.confirmation = Edit3->text();
    return d;
}

QWidget *Tempinfordlg::widgetOf(EmployeeStore::Field field) const
{
    using F = EmployeeStore::Field;
    // Maps the field named by the store's check to its widget. None gives null.
    switch (field) {
    case F::Name:
        return DBEdit2;
    case F::Sex:
        return ComboBox2;
    case F::Duty:
        return ComboBox1;
    case F::Password:
        return Edit2;
    case F::Confirmation:
        return Edit3;
    case F::None:
        break;
    }
    return nullptr;
}

void Tempinfordlg::BitBtn1Click()
{
    Prompter &prompter = m_list.prompter();
    const EmployeeStore::Draft d = draft();
    // Stops when the check refused the draft, after the refusal was shown.
    if (showRefusal(prompter, EmployeeStore::checkSave(d),
                    [this](EmployeeStore::Field field) { return widgetOf(field); }))
        return;
    // Starts as the modified key; insert writes the assigned number back through the pointer.
    QString number = m_number;
    // Any failure of the post is reported as the taken number, and the row stays in the editor.
    const auto result = runGuardedFor(prompter, EmployeeStore::saveFailedMessage(), [&] {
        EmployeeStore s = store();
        return m_modify ? s.update(m_number, d) : s.insert(d, &number);
    });
    // An empty result means the post failed and was already reported; the form stays as it is.
    if (!result)
        return;
    if (*result != EmployeeStore::SaveResult::Saved) {
        prompter.ask(EmployeeStore::saveFailedMessage());
        return;
    }
    prompter.ask(EmployeeStore::savedMessage());
    if (m_modify) {
        // Modify: the list reloads on the modified employee's row, then the editor closes.
        m_list.showSaved(number);
        close();
        return;
    }
    // Add: Edit1 shows the number the insert returned. Save is then disabled and Next enabled, so
    // the same draft cannot be inserted twice.
    Edit1->setText(number);
    m_list.showSaved();
    ButtonFlag(false);
}

void Tempinfordlg::BitBtn3Click()
{
    // The list is reloaded before the next number is fetched and the form is cleared.
    m_list.refresh();
    startNew();
    ButtonFlag(true);
}

void Tempinfordlg::CheckBox1Click()
{
    // Also wired to the check box's toggled signal, so the fields follow each change.
    const bool on = CheckBox1->isChecked();
    Edit2->setEnabled(on);
    Edit3->setEnabled(on);
}
