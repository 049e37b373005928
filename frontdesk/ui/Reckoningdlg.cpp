/*
 * Hands the drawer over at the end of a shift. Each time the window opens it shows today, a
 * ticking clock, and the drawer total and bill count of the open shift. 结款 needs a signature and a
 * yes, stores the settlement through Shifts::settle with the shown day and time, and accepts. It
 * then opens the cash drawer if the setting asks for it, tells the cashier, and runs endProgram.
 */
#include "Reckoningdlg.h"

#include "AppContext.h"
#include "Clock.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "IniIo.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Shiftdlg.h"
#include "Shifts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

Treckoningdlg::Treckoningdlg(AppContext &context, std::function<void()> endProgram, QWidget *parent)
    : QDialog(parent), m_context(context), m_endProgram(std::move(endProgram))
{
    setObjectName(u"reckoningdlg"_s);
    setWindowTitle(u"结款操作"_s);
    setModal(true);
    auto *group = new QGroupBox(u"借款信息"_s, this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const auto named = [group](const QString &name) {
        auto *l = new QLabel(group);
        l->setObjectName(name);
        return l;
    };
    Label5 = named(u"Label5"_s);
    Label6 = named(u"Label6"_s);
    Label7 = named(u"Label7"_s);
    Label9 = named(u"Label9"_s);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(u"Edit1"_s);
    grid->addWidget(new QLabel(u"今日日期："_s, group), 0, 0);
    grid->addWidget(Label5, 0, 1, 1, 3);
    grid->addWidget(new QLabel(u"当前时间："_s, group), 1, 0);
    grid->addWidget(Label6, 1, 1, 1, 3);
    grid->addWidget(new QLabel(u"当前钱箱总金额："_s, group), 2, 0);
    grid->addWidget(Label7, 2, 1);
    grid->addWidget(new QLabel(u"元"_s, group), 2, 2);
    grid->addWidget(new QLabel(u"开单总数："_s, group), 3, 0);
    grid->addWidget(Label9, 3, 1, 1, 3);
    grid->addWidget(new QLabel(u"结款人签名："_s, group), 4, 0);
    grid->addWidget(Edit1, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"结款"_s, BitBtn2, u"取消"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    // The timer keeps Label6 on the current time; it starts in showEvent, not here.
    Timer1 = Tshiftdlg::clockTimer(this, m_context.services().clock, Label6);
    connect(BitBtn1, &QPushButton::clicked, this, &Treckoningdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Treckoningdlg::BitBtn2Click);
}

void Treckoningdlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // fill runs at every show, so a reopened window has fresh figures; without an open shift 结款 is
    // disabled and the money labels keep their earlier text.
    fill();
    Timer1->start();
    Edit1->setFocus();
}

void Treckoningdlg::fill()
{
    const QDateTime now = m_context.services().clock.now();
    Label5->setText(now.date().toString(u"yyyy-MM-dd"_s));
    Label6->setText(now.time().toString(u"hh:mm:ss"_s));
    const auto figures = Tshiftdlg::readOpenShift(m_context);
    BitBtn1->setEnabled(figures.has_value());
    if (!figures)
        return;
    Label7->setText(figures->balance().format(u"0.00"_s));
    Label9->setText(QString::number(figures->bills));
}

void Treckoningdlg::BitBtn1Click()
{
    Prompter &prompter = m_context.prompter();
    // Blanks around the name do not count; a blank name sends the focus back to the signature
    // field.
    const QString signature = Edit1->text().trimmed();
    if (signature.isEmpty()) {
        prompter.information(u"提示"_s, u"请您填写结款人姓名！"_s);
        Edit1->setFocus();
        return;
    }
    if (!prompter.yesNo(Prompter::Icon::Question, u"提示"_s, u"确信"_s + signature + u"要结款吗？"_s))
        return;
    Shifts::Context c{m_context.ADOConnection1(), m_context.Bast1(), m_context.IniIo1(), m_context.services().clock,
                      m_context.operatorName()};
    // The day and time are read back from the labels, so the stored settlement carries what the
    // window showed at the click.
    const QDate day = QDate::fromString(Label5->text(), u"yyyy-MM-dd"_s);
    const QString time = Label6->text();
    // An empty result is a failure already reported under "结款没有完成。"; a stored false means this
    // till has no open shift.
    const auto done
        = runGuardedFor(prompter, u"结款没有完成。"_s, [&] { return Shifts::settle(c, signature, day, time); });
    if (!done)
        return;
    if (!*done) {
        prompter.information(u"提示"_s, u"本机没有尚未交班的班次！"_s);
        return;
    }
    // The window closes before the message. finish keeps the prompter pointer and a copy of
    // endProgram, not the dialog, because OpenCashDrawer may run it later.
    accept();
    Prompter *told = &prompter;
    // The bool is ignored, so the message and the end follow whether or not the drawer opened.
    const auto finish = [told, end = m_endProgram](bool) {
        told->information(u"提示"_s, u"成功结款！软件将自行关闭，如果继续运营，请您重新登陆软件！"_s);
        if (end)
            end();
    };
    // The Pos CashBox setting decides whether the drawer is opened before the message.
    if (m_context.IniIo1().ReadBool(Settings::Pos::Section, Settings::Pos::CashBox))
        m_context.OpenCashDrawer(finish);
    else
        finish(true);
}

void Treckoningdlg::BitBtn2Click()
{
    reject();
}
