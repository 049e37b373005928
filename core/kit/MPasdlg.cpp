/*
 * Lets the logged-in operator change their own password. Each time the dialog is shown, its three
 * fields are cleared. On OK, the change is checked against the context's operator row and the
 * shared password throttle. A refusal puts the focus on the field it concerns. An accepted change
 * is stored, and the stored row then replaces the context's operator row.
 */
#include "MPasdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "OperatorStore.h"
#include "Placement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TMPasdlg::TMPasdlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"MPasdlg"_s);
    setWindowTitle(u"口令修改"_s);
    setModal(true);

    Edit1 = DialogParts::passwordEdit(this, u"Edit1"_s, 200);
    Edit2 = DialogParts::passwordEdit(this, u"Edit2"_s, 200);
    Edit3 = DialogParts::passwordEdit(this, u"Edit3"_s, 200);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(u"原 口 令"_s, Edit1);
    form->addRow(u"新 口 令"_s, Edit2);
    form->addRow(u"确认口令"_s, Edit3);

    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"确定"_s, BitBtn2, u"取消"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TMPasdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMPasdlg::BitBtn2Click);
    // FormShow runs on each show, so passwords from an earlier use never stay in the fields.
    onShow(*this, [this] { FormShow(); });
}

void TMPasdlg::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void TMPasdlg::BitBtn1Click()
{
    Prompter &prompter = m_context.services().prompter;
    const QSqlRecord &row = m_context.ADOQuery2();
    const auto refusal = OperatorStore::checkPasswordChange(
        row.value(u"姓名"_s).toString(), row.value(u"密码"_s).toString(), Edit1->text(), Edit2->text(), Edit3->text(),
        m_context.services().passwordTries, m_context.services().clock.now());
    if (showRefusal(prompter, refusal, [this](OperatorStore::Field field) {
            // Only a refusal about the old password points at the first field; every other refusal
            // points at the new password.
            return field == OperatorStore::Field::OldPassword ? Edit1 : Edit2;
        })) {
        if (refusal->clearConfirmation)
            Edit3->clear();
        return;
    }
    Services &services = m_context.services();
    OperatorStore store(services.ADOConnection1, services.Bast1);
    const OperatorStore::Entry self{row.value(u"编号"_s).toString(), row.value(u"姓名"_s).toString()};
    const auto stored = runGuardedFor(prompter, [&] { return store.storePassword(self, Edit2->text()); });
    // An empty result means the store failed and the guard has shown it.
    if (!stored)
        return;
    if (!*stored) {
        // The operator was deleted or renamed meanwhile: the run keeps the password it had.
        prompter.error(u"错误"_s, u"您所选择的登陆员不存在，请您重新输入！"_s);
        return;
    }
    // The session takes the stored row, so later checks, such as another change in this run,
    // compare against the new password.
    m_context.setOperatorRow(**stored);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    prompter.ask(OperatorStore::passwordChangedMessage());
    accept();
}

void TMPasdlg::BitBtn2Click()
{
    reject();
}
