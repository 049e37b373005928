/*
 * Closes the workstation's open shift. readOpenShift loads its figures under a guard, and fill()
 * puts them into the labels each time the dialog is shown; it enables 交班 only when an open shift
 * was found. BitBtn1Click asks for confirmation and hands the shift over through Shifts::handOver,
 * stamped with the time the clock label shows. A one-second timer keeps that label current once
 * the dialog is shown. After exec(), handedOver() tells the caller whether the handover happened.
 */
#include "Shiftdlg.h"

#include "AppContext.h"
#include "Clock.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "IniIo.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Workstation.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace {
QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(140);
    return label;
}

// "500", "123.5": the amount without trailing zeros.
QString plainAmount(Money m)
{
    QString text = m.toSqlText();
    // Only text with a decimal point is trimmed, so "100" is never cut to "1". "123.50" loses its
    // last zero to become "123.5", and "500.00" loses the zeros and then the point to become
    // "500".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
} // namespace

QTimer *Tshiftdlg::clockTimer(QWidget *owner, const Clock &clock, QLabel *label)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(u"Timer1"_s);
    timer->setInterval(1000);
    // The clock is captured by reference, so it must outlive the timer. The label is the
    // connection's context, so the connection ends when the label is destroyed.
    connect(timer, &QTimer::timeout, label,
            [&clock, label] { label->setText(clock.now().time().toString(u"hh:mm:ss"_s)); });
    return timer;
}

std::optional<Shifts::Figures> Tshiftdlg::readOpenShift(AppContext &context)
{
    const QString workstation = Workstation::name(context.IniIo1());
    const auto figures = runGuardedFor(context.prompter(), u"无法计算当班金额。"_s,
                                       [&] { return Shifts::openShift(context.ADOConnection1(), workstation); });
    // An empty outer value means the guard already showed the read error. An empty inner value
    // means no shift is open, which is told here before that empty value is returned.
    if (!figures)
        return std::nullopt;
    if (!*figures)
        context.prompter().information(u"提示"_s, u"本机没有尚未交班的班次！"_s);
    return *figures;
}

Tshiftdlg::Tshiftdlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"shiftdlg"_s);
    setWindowTitle(u"交班"_s);
    setModal(true);
    auto *group = new QGroupBox(u"交班基本信息"_s, this);
    auto *form = new QFormLayout(group);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    const std::pair<QLabel **, std::pair<const char16_t *, const char16_t *>> rows[] = {
        {&Label7, {u"Label7", u"交 班 人："}},         {&Label8, {u"Label8", u"当班时间："}},
        {&Label9, {u"Label9", u"当前时间："}},         {&Label10, {u"Label10", u"当班时钱箱余额："}},
        {&Label16, {u"Label16", u"当班中收银总额："}}, {&Label11, {u"Label11", u"当班中柜台提款："}},
        {&Label12, {u"Label12", u"交班时钱箱余额："}}, {&Label14, {u"Label14", u"开单总数："}},
    };
    for (const auto &[label, texts] : rows) {
        *label = valueLabel(group, QString::fromUtf16(texts.first));
        form->addRow(QString::fromUtf16(texts.second), *label);
    }
    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"交班(&S)"_s, BitBtn2, u"取消(&C)"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    Timer1 = clockTimer(this, m_context.services().clock, Label9);
    connect(BitBtn1, &QPushButton::clicked, this, &Tshiftdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tshiftdlg::BitBtn2Click);
}

void Tshiftdlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Figures are read again on every show, so a reopened dialog shows current amounts. The timer
    // starts only afterwards, with Label9 already holding the current time.
    fill();
    Timer1->start();
}

void Tshiftdlg::fill()
{
    Label7->setText(m_context.operatorName());
    Label9->setText(m_context.services().clock.now().time().toString(u"hh:mm:ss"_s));
    const auto figures = readOpenShift(m_context);
    // A failed read and a missing open shift both leave 交班 disabled and the figure labels as they
    // were.
    BitBtn1->setEnabled(figures.has_value());
    if (!figures)
        return;
    const Shifts::Figures &f = *figures;
    Label8->setText(f.openedAt);
    Label10->setText(plainAmount(f.start));
    Label16->setText(f.taken.format(u"0.00"_s));
    Label14->setText(QString::number(f.bills));
    Label11->setText(f.withdrawn.format(u"0.00"_s));
    Label12->setText(f.balance().format(u"0.00"_s));
}

void Tshiftdlg::BitBtn1Click()
{
    Prompter &prompter = m_context.prompter();
    if (!prompter.yesNo(Prompter::Icon::Question, u"提示"_s, u"交班后您将失去对软件的操作权，您确信要交班？"_s))
        return;
    Shifts::Context c{m_context.ADOConnection1(), m_context.Bast1(), m_context.IniIo1(), m_context.services().clock,
                      m_context.operatorName()};
    // The handover is stamped with the time shown in Label9, which the timer refreshes every
    // second.
    const QString time = Label9->text();
    const auto done = runGuardedFor(prompter, u"交班没有完成。"_s, [&] { return Shifts::handOver(c, time); });
    if (!done)
        return;
    // False means Shifts::handOver found no open shift to hand over; the dialog stays open.
    if (!*done) {
        prompter.information(u"提示"_s, u"本机没有尚未交班的班次！"_s);
        return;
    }
    // Set before accept() so that a caller reading handedOver() after exec() sees it.
    m_handedOver = true;
    accept();
}

void Tshiftdlg::BitBtn2Click()
{
    reject();
}
