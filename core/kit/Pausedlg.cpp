/*
 * Locks the workstation. The operator retypes their own password, which is checked against the
 * current operator record kept in the context. On success the dialog hides, tells the cashier, and
 * runs the wake-up dialog modally; it accepts only once that dialog closes.
 */
#include "Pausedlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "OperatorStore.h"
#include "Placement.h"
#include "Wakeupdlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPausedlg::TPausedlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"Pausedlg"_s);
    setWindowTitle(u"挂起离开"_s);
    setModal(true);

    Edit1 = DialogParts::passwordEdit(this, u"Edit1"_s, 200);
    auto *form = new QFormLayout;
    form->addRow(u"口    令"_s, Edit1);

    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"挂起"_s, BitBtn2, u"取消"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TPausedlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TPausedlg::BitBtn2Click);
    // FormShow runs on every show, so each opening starts with an empty password box that has the
    // focus.
    onShow(*this, [this] { FormShow(); });
}

void TPausedlg::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

// checkOwnPassword is given the run's count of tries and the current time. When showRefusal shows
// a refusal it returns true, the focus goes to Edit1, and the dialog stays open.
void TPausedlg::BitBtn1Click()
{
    Prompter &prompter = m_context.services().prompter;
    Services &services = m_context.services();
    const QSqlRecord &self = m_context.ADOQuery2();
    if (showRefusal(prompter,
                    OperatorStore::checkOwnPassword(self.value(u"姓名"_s).toString(), self.value(u"密码"_s).toString(),
                                                    Edit1->text(), services.passwordTries, services.clock.now()),
                    [this](OperatorStore::Field) { return Edit1; }))
        return;
    Edit1->clear();
    // Each lock starts locked, whatever an earlier unlock of this run left behind.
    UnlockFlag = false;
    // The wake-up dialog takes this dialog's parent, not this dialog, because this one is hidden
    // next.
    TWakeupdlg wakeup(m_context, parentWidget());
    hide();
    prompter.information(u"成功"_s, u"系统已经成功挂起，您可以放心离开！"_s);
    // exec blocks until the wake-up dialog closes, and only then is the lock accepted.
    wakeup.exec();
    accept();
}

void TPausedlg::BitBtn2Click()
{
    reject();
}
