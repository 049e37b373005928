/*
 * The supplier editor dialog for adding or modifying one supplier. Its six fields feed a
 * SupplierStore draft, and 保存 checks that draft first. A modify inserts nothing: it updates the
 * supplier loaded by load() and closes. When adding from the list, each saved supplier locks the
 * fields and enables 下一条, which clears them for the next entry. When adding from the picker, the
 * first saved supplier closes the dialog. After each stored change the opener's callback runs, so
 * its list can reload.
 */
#include "Supplyerlistadlg.h"

#include "CommandGuard.h"

#include "Database.h"
#include "Errors.h"
#include "Placement.h"
#include "Services.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *entry(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Auto-default is turned off so that a focused button does not grab Enter; only the button later
// made default (保存) reacts to it.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

Tsupplyerlistadlg::Tsupplyerlistadlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"supplyerlistadlg"_s);
    setWindowTitle(u"添加供货商"_s);
    setModal(true);

    Edit1 = entry(u"Edit1"_s, this);
    Edit2 = entry(u"Edit2"_s, this);
    Edit3 = entry(u"Edit3"_s, this);
    Edit4 = entry(u"Edit4"_s, this);
    Edit5 = entry(u"Edit5"_s, this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    // Tab leaves the memo instead of typing a tab, so the form can be filled from the keyboard
    // alone.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(72);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->addRow(u"单位名称"_s, Edit1);
    form->addRow(u"联 系 人"_s, Edit2);
    form->addRow(u"电子邮箱"_s, Edit3);
    form->addRow(u"联系电话1"_s, Edit4);
    form->addRow(u"联系电话2"_s, Edit5);
    form->addRow(u"备    注"_s, Memo1);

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
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(BitBtn1, &QPushButton::clicked, this, &Tsupplyerlistadlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tsupplyerlistadlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // The name field gets focus only on the first showing, so the caret starts where every
    // supplier begins.
    onShow(*this, [this] { focusName(); }, {.once = true});
}

// Leaves the dialog adding but limited to one entry, since 下一条 can no longer be reached.
void Tsupplyerlistadlg::hideNext()
{
    BitBtn1->hide();
    BitBtn3->setText(u"取消"_s);
}

// Setting Mode to "edit" is what makes 保存 call update rather than insert. The ID is kept in m_id
// for that update. afterpost(true) then opens the fields for editing and keeps 下一条 disabled.
void Tsupplyerlistadlg::load(const QSqlRecord &stored)
{
    Mode = u"edit"_s;
    hideNext();
    m_id = stored.value(u"ID"_s).toLongLong();
    const SupplierStore::Draft d = SupplierStore::draftOf(stored);
    Edit1->setText(d.name);
    Edit2->setText(d.contact);
    Edit3->setText(d.email);
    Edit4->setText(d.phone1);
    Edit5->setText(d.phone2);
    Memo1->setPlainText(d.remark);
    afterpost(true);
}

// Used before a fresh add, and after a refusal that asks for a reset. It does not touch the
// fields' enabled state.
void Tsupplyerlistadlg::ClearFields()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
    Memo1->clear();
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(true);
}

// afterpost(false) follows a successful insert: the fields and 保存 lock so the same draft cannot be
// stored twice, and 下一条 becomes the only way on.
void Tsupplyerlistadlg::afterpost(bool flag)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, Edit2, Edit3, Edit4, Edit5, Memo1})
        w->setEnabled(flag);
    BitBtn2->setEnabled(flag);
    BitBtn1->setEnabled(!flag);
}

void Tsupplyerlistadlg::focusName()
{
    Edit1->setFocus();
    Edit1->selectAll();
}

SupplierStore::Draft Tsupplyerlistadlg::draft() const
{
    return {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text(), Memo1->toPlainText()};
}

// Starts the next entry in the add cycle: empty fields, enabled again, with focus on the name.
void Tsupplyerlistadlg::BitBtn1Click()
{
    ClearFields();
    afterpost(true);
    focusName();
}

void Tsupplyerlistadlg::BitBtn2Click()
{
    Prompter &prompter = m_services.prompter;
    const SupplierStore::Draft d = draft();
    // A refusal carries its message and whether the fields should be emptied. Either way the
    // dialog stays open with the name field focused.
    if (const auto refusal = SupplierStore::checkSave(d)) {
        prompter.ask(refusal->message);
        if (refusal->reset)
            ClearFields();
        focusName();
        return;
    }
    const bool editing = Mode == u"edit"_s;
    SupplierStore store(m_services.ADOConnection1);
    // id starts as the loaded ID, so an update reports that supplier, while an insert replaces it
    // with the new row's ID.
    qint64 id = m_id;
    const auto result = runGuardedFor(prompter, SupplierStore::saveFailedMessage(), [&] {
        if (editing)
            return store.update(m_id, d);
        id = store.insert(d);
        return SupplierStore::SaveResult::Saved;
    });
    // An empty result means the guarded save did not complete; the dialog stays as it was for
    // another try.
    if (!result)
        return;
    // The modified supplier no longer exists. The opener is still told, with ID 0, so it reloads,
    // and the editor closes.
    if (*result == SupplierStore::SaveResult::Gone) {
        prompter.ask(SupplierStore::goneMessage());
        if (m_onSaved)
            m_onSaved(0);
        accept();
        return;
    }
    // Modifying reports success and closes. Adding locks the form and stays open, unless the
    // picker opened it.
    if (editing)
        prompter.ask(SupplierStore::modifiedMessage());
    else
        afterpost(false);
    if (m_onSaved)
        m_onSaved(id);
    if (editing || Opener == u"supplyer"_s)
        accept();
}
