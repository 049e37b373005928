/*
 * A modal prompt for the drawer's starting cash that cannot be dismissed except by confirming or
 * exiting. reject() and closeEvent() both refuse to close while m_done is false. Confirming parses
 * the text as Money and asks for a yes, then passes the amount and the caller's startCash
 * reference to Shifts::confirmStartCash. Exiting sets m_done and calls the base QDialog::reject,
 * so the caller sees Rejected.
 */
#include "Inicashboxdlg.h"

#include "CommandGuard.h"
#include "Errors.h"
#include "NumberKeyFilter.h"
#include "Prompter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tinicashboxdlg::Tinicashboxdlg(Shifts::Context &context, Money &startCash, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_context(context), m_startCash(startCash), m_prompter(prompter)
{
    setObjectName(u"inicashboxdlg"_s);
    setWindowTitle(u"初始化钱箱金额"_s);
    setModal(true);
    auto *label = new QLabel(u"请输入钱箱初始化金额："_s, this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    // Fractions are allowed, so an amount such as 200.50 can be typed.
    NumberKeyFilter::install(Edit1, NumberKeyOptions{.fraction = true});
    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"重置"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(u"退出"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn3->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(BitBtn1, &QPushButton::clicked, this, &Tinicashboxdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tinicashboxdlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tinicashboxdlg::BitBtn3Click);
    Edit1->setFocus();
}

void Tinicashboxdlg::BitBtn1Click()
{
    const QString text = Edit1->text().trimmed();
    const std::optional<Money> amount = Money::parse(text);
    // Blank, unparsable and negative amounts are refused. Zero passes, because units() of 0 is not
    // below 0.
    if (text.isEmpty() || !amount || amount->units() < 0) {
        m_prompter.information(u"提示"_s, u"请您填写初始化金额！"_s);
        Edit1->setFocus();
        return;
    }
    // The amount is echoed exactly as typed. Answering No leaves the dialog open with its text.
    if (!m_prompter.yesNo(Prompter::Icon::Information, u"提示"_s, u"您确信要初始化的钱箱金额为"_s + text + u"元吗？"_s))
        return;
    m_prompter.information(u"提示"_s, u"钱箱初始化完成！初始化金额为"_s + text + u"元！"_s);
    // If this throws, the dialog stays open and m_done stays false.
    if (!runGuarded(m_prompter, [&] { Shifts::confirmStartCash(m_context, m_startCash, *amount); }))
        return;
    // m_done is set before accept(), so any close event that follows is let through.
    m_done = true;
    accept();
}

void Tinicashboxdlg::BitBtn2Click()
{
    Edit1->clear();
    Edit1->setFocus();
}

void Tinicashboxdlg::BitBtn3Click()
{
    // Ends the program: no shift is opened and the main window does not show.
    m_done = true;
    // Calls the base reject directly, because the override below would only show the reminder.
    QDialog::reject();
}

// Shows a reminder and leaves the dialog open, because the base reject is not called.
void Tinicashboxdlg::reject()
{
    // Escape and the close box: only "确定" or "退出" leave the dialog.
    m_prompter.information(u"提示"_s, u"请您在填写完初始化金额后按下[确定]！"_s);
}

void Tinicashboxdlg::closeEvent(QCloseEvent *event)
{
    if (m_done) {
        event->accept();
        return;
    }
    // The close is refused, and the same reminder is shown.
    event->ignore();
    reject();
}
