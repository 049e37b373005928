/*
 * The lock window: a panel with a password entry, centred in a window laid over the main window.
 * Unlock checks the typed text against the logged-in operator's stored name and password through
 * OperatorStore::checkOwnPassword; on success it clears the entry, sets the global UnlockFlag and
 * closes. Every way of closing, the button, Escape through reject and the window's close box, ends
 * in closeEvent, which asks FormCloseQuery: while UnlockFlag is false it warns and refuses, once
 * set it hides the window, tells the user and lets it close with Accepted.
 */
#include "Wakeupdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "OperatorStore.h"
#include "Placement.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Defined here, declared in the header; starts false, so a wake-up window refuses to close until a
// correct password sets it.
bool UnlockFlag = false;

TWakeupdlg::TWakeupdlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"Wakeupdlg"_s);
    setWindowTitle(u"系统挂起中……"_s);
    setModal(true);

    auto *panel = new QFrame(this);
    panel->setObjectName(u"Panel1"_s);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);

    auto *title = new QLabel(u"系统挂起中……"_s, panel);
    title->setObjectName(u"Label1"_s);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    Edit1 = DialogParts::passwordEdit(panel, u"Edit1"_s, 200);
    auto *form = new QFormLayout;
    form->addRow(u"口    令"_s, Edit1);

    BitBtn1 = new QPushButton(u"解除"_s, panel);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);

    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(24, 18, 24, 16);
    inner->addWidget(title);
    inner->addSpacing(8);
    inner->addLayout(form);
    inner->addSpacing(6);
    inner->addLayout(buttons);

    // The panel sits in the middle of whatever area the window covers.
    auto *outer = new QGridLayout(this);
    // The panel takes the middle cell; rows and columns 0 and 2 stretch equally, so the panel
    // keeps its own size in the centre of any window size.
    outer->addWidget(panel, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TWakeupdlg::BitBtn1Click);
    // Covers the parent's top-level window only when that window is visible; otherwise the dialog
    // keeps its own geometry.
    onShow(*this, [this] {
        // The work stays hidden: the window covers the main window it locks.
        if (QWidget *covered = parentWidget() ? parentWidget()->window() : nullptr; covered && covered->isVisible())
            setGeometry(covered->geometry());
        FormShow();
    });
}

void TWakeupdlg::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TWakeupdlg::BitBtn1Click()
{
    Services &services = m_context.services();
    // The record of the logged-in operator; its 姓名 and 密码 values are what the typed text is
    // checked against.
    const QSqlRecord &self = m_context.ADOQuery2();
    // A refusal is shown and ends the click; the focus callback always returns Edit1, the window's
    // only entry, whatever field the refusal names.
    if (showRefusal(services.prompter,
                    OperatorStore::checkOwnPassword(self.value(u"姓名"_s).toString(), self.value(u"密码"_s).toString(),
                                                    Edit1->text(), services.passwordTries, services.clock.now()),
                    [this](OperatorStore::Field) { return Edit1; }))
        return;
    Edit1->clear();
    // Set before close(), because closeEvent asks FormCloseQuery, which reads this flag.
    UnlockFlag = true;
    close();
}

bool TWakeupdlg::FormCloseQuery()
{
    Prompter &prompter = m_context.services().prompter;
    if (!UnlockFlag) {
        prompter.warning(u"警告"_s, u"您没有使用该软件的权限，请您离开！"_s);
        return false;
    }
    // Hidden first, so the wake-up notice does not appear over the lock window.
    hide();
    prompter.information(u"唤醒"_s, u"系统已经被成功唤醒！"_s);
    return true;
}

void TWakeupdlg::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the window open and covering.
        event->ignore();
        return;
    }
    event->accept();
    // done(Accepted) ends a running exec() with Accepted.
    done(QDialog::Accepted);
}

void TWakeupdlg::reject()
{
    // QDialog's own reject would end the dialog directly; going through close puts Escape behind
    // the same FormCloseQuery refusal.
    close();
}
