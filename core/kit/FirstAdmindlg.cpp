/*
 * Builds a modal dialog that asks for the first administrator's name and then the password twice.
 * On 确定, Operators checks the three entries and then creates the operator inside a guarded
 * command. A refused entry is shown as a warning, and the focus goes to the entry that needs
 * changing. When creation returns false, the message says another workstation already set an
 * administrator, and the dialog is still accepted, so the caller goes on to the login either way.
 */
#include "FirstAdmindlg.h"

#include "CommandGuard.h"
#include "Operators.h"
#include "Prompter.h"
#include "Services.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFirstAdmindlg::TFirstAdmindlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"FirstAdmindlg"_s);
    setWindowTitle(u"设置系统管理员"_s);
    setModal(true);

    auto *intro = new QLabel(u"系统中还没有操作员。请设置第一位系统管理员，他拥有全部权限，"
                             u"以后可在操作员设置中增加其他操作员。"_s,
                             this);
    intro->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    // The name is capped at 20 characters, the same bound BitBtn1Click uses when it picks which
    // entry to focus.
    Edit1->setMaxLength(20);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setMaxLength(64);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(u"Edit3"_s);
    Edit3->setEchoMode(QLineEdit::Password);
    Edit3->setMaxLength(64);
    auto *form = new QFormLayout;
    form->addRow(u"姓名："_s, Edit1);
    form->addRow(u"口令："_s, Edit2);
    form->addRow(u"确认口令："_s, Edit3);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(BitBtn1, &QPushButton::clicked, this, &TFirstAdmindlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFirstAdmindlg::BitBtn1Click()
{
    // checkFirstAdministrator returns an empty text when the three entries are acceptable,
    // otherwise the reason to show.
    const QString problem = Operators::checkFirstAdministrator(Edit1->text(), Edit2->text(), Edit3->text());
    if (!problem.isEmpty()) {
        m_services.prompter.warning(u"提示"_s, problem);
        // The focus goes to the name when it is blank or longer than 20 after trimming, else to
        // the password when it is empty, else to the confirmation; e.g. a filled name and an empty
        // password put the focus on Edit2.
        QLineEdit *focus = Edit1->text().trimmed().isEmpty() || Edit1->text().trimmed().size() > 20 ? Edit1
            : Edit2->text().isEmpty()                                                               ? Edit2
                                                                                                    : Edit3;
        focus->setFocus();
        focus->selectAll();
        return;
    }
    // An empty result from runGuardedFor leaves the dialog open with its entries as typed;
    // otherwise *created tells whether this call made the administrator.
    const auto created = runGuardedFor(m_services.prompter, [&] {
        return Operators::createFirstAdministrator(m_services.ADOConnection1, Edit1->text(), Edit2->text());
    });
    if (!created)
        return;
    // The passwords are wiped from the entries before the dialog closes.
    Edit2->clear();
    Edit3->clear();
    // The login goes on either way; its list then holds the administrator that was created first.
    if (!*created)
        m_services.prompter.information(u"提示"_s, u"其他工作站已经设置了系统管理员，请您用该管理员登陆！"_s);
    accept();
}
