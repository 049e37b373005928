/*
 * A modal dialog that redeems a member's points: find the member by card number, show the
 * balances, enter points and a note, then redeem. Pressing Enter in the card field runs
 * showMember, which fills the labels and sets m_lookedUp together; clearMember clears the name,
 * type and phone labels along with m_lookedUp. BitBtn2Click builds a request from the typed texts,
 * m_lookedUp and the shown labels, checks it with PointsRedemption::check and redeems it under
 * runGuardedFor. When the stored member changed meanwhile, the display is refreshed or cleared
 * before the refusal is shown. FormShow empties the entries each time the dialog is shown.
 */
#include "Changemarkdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "DialogParts.h"
#include "Markintroldlg.h"
#include "Members.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "PointsRedemption.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Values can be selected with the mouse, and the minimum width keeps the column from collapsing
// while a label is empty.
QLabel *valueLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setMinimumWidth(150);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter belongs to the card number (the look-up), never to a button.
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    return b;
}

} // namespace

Tchangemarkdlg::Tchangemarkdlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.prompter())
{
    setObjectName(u"changemarkdlg"_s);
    setWindowTitle(u"积分兑换"_s);
    setModal(true);

    auto *group = new QGroupBox(u"会员信息"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    Edit1 = DialogParts::passwordEdit(group, u"Edit1"_s, 160);
    Edit1->setMaxLength(250);
    SpeedButton1 = new QToolButton(group);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"读卡"_s);
    SpeedButton1->setAutoRaise(true);
    Label3 = valueLabel(group, u"Label3"_s);
    Label5 = valueLabel(group, u"Label5"_s);
    Label7 = valueLabel(group, u"Label7"_s);
    // Until a member is shown, these hold their caption as text.
    Label11 = valueLabel(group, u"Label11"_s, u"累计积分"_s);
    Label13 = valueLabel(group, u"Label13"_s, u"已用积分"_s);
    Label15 = valueLabel(group, u"Label15"_s, u"可用积分"_s);

    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(u"卡    号:"_s, group), 0, 0);
    auto *card = new QHBoxLayout;
    card->addWidget(Edit1, 1);
    card->addWidget(SpeedButton1);
    grid->addLayout(card, 0, 1, 1, 3);
    grid->addWidget(new QLabel(u"姓    名:"_s, group), 1, 0);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(new QLabel(u"累计积分:"_s, group), 1, 2);
    grid->addWidget(Label11, 1, 3);
    grid->addWidget(new QLabel(u"会员类型:"_s, group), 2, 0);
    grid->addWidget(Label5, 2, 1);
    grid->addWidget(new QLabel(u"已用积分:"_s, group), 2, 2);
    grid->addWidget(Label13, 2, 3);
    grid->addWidget(new QLabel(u"联系电话:"_s, group), 3, 0);
    grid->addWidget(Label7, 3, 1);
    grid->addWidget(new QLabel(u"可用积分:"_s, group), 3, 2);
    grid->addWidget(Label15, 3, 3);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    // The points entry takes number keys, with a fraction allowed.
    NumberKeyFilter::install(Edit2, NumberKeyOptions{.fraction = true});
    dxMemo1 = new QPlainTextEdit(this);
    dxMemo1->setObjectName(u"dxMemo1"_s);
    // Tab moves on instead of inserting a tab into the note.
    dxMemo1->setTabChangesFocus(true);
    dxMemo1->setMinimumHeight(90);
    auto *entries = new QGridLayout;
    entries->setVerticalSpacing(10);
    entries->addWidget(new QLabel(u"使用积分:"_s, this), 0, 0);
    entries->addWidget(Edit2, 0, 1);
    entries->addWidget(new QLabel(u"兑换说明:"_s, this), 1, 0, Qt::AlignTop);
    entries->addWidget(dxMemo1, 1, 1);

    BitBtn1 = button(this, u"BitBtn1"_s, u"预设说明(&S)"_s);
    BitBtn2 = button(this, u"BitBtn2"_s, u"兑 换(&D)"_s);
    BitBtn3 = button(this, u"BitBtn3"_s, u"退 出(&E)"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(group);
    layout->addLayout(entries);
    layout->addLayout(buttons);
    resize(480, 400);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tchangemarkdlg::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tchangemarkdlg::Edit1KeyPress);
    connect(Edit2, &QLineEdit::textEdited, this, &Tchangemarkdlg::Edit2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Tchangemarkdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tchangemarkdlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // Runs FormShow at each showing, so a reopened dialog starts with empty fields.
    onShow(*this, [this] { FormShow(); });
}

void Tchangemarkdlg::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    dxMemo1->clear();
    clearMember();
    Edit1->setFocus();
}

void Tchangemarkdlg::clearMember()
{
    Label3->clear();
    Label5->clear();
    Label7->clear();
    // Cleared with the labels, so a redemption passes an empty looked-up number until a member is
    // shown again.
    m_lookedUp.clear();
}

void Tchangemarkdlg::SpeedButton1Click()
{
    // No text means the card could not be read.
    const std::optional<QString> text = Members::readCard();
    if (!text) {
        m_prompter.ask(PointsRedemption::cardFailedMessage());
        return;
    }
    // A card that holds no number the system hands out (blank, too long, not printable ASCII) is refused.
    const std::optional<QString> number = Members::checkedNumber(*text);
    if (!number) {
        m_prompter.ask(PointsRedemption::notFoundMessage());
        return;
    }
    // Only fills in the number; the member is looked up when Enter is pressed in the field.
    Edit1->setText(*number);
    Edit1->setFocus();
}

bool Tchangemarkdlg::showMember(const QString &number)
{
    Database &db = m_context.ADOConnection1();
    // An empty result from the guarded call is handled like an unknown member: the method returns
    // false and leaves the labels as they were.
    const auto found = runGuardedFor(m_prompter, [&] {
        auto member = Members::find(db, number);
        // The phone is not part of the shared look-up.
        const QString phone = member
            ? db.scalar(u"select 联系电话 from 顾客信息 where 顾客编号 = ?"_s, {member->number}).toString()
            : QString();
        return std::pair(member, phone.trimmed());
    });
    if (!found || !found->first)
        return false;
    const Members::Member &m = *found->first;
    Label3->setText(m.name);
    Label5->setText(m.type);
    Label7->setText(found->second);
    Label11->setText(QString::number(m.points));
    Label13->setText(QString::number(m.usedPoints));
    Label15->setText(QString::number(m.usablePoints));
    // Set only after every label is filled, so it always names the member on show.
    m_lookedUp = m.number;
    return true;
}

void Tchangemarkdlg::Edit1KeyPress()
{
    // The look-up uses the checked number, not the raw text.
    const std::optional<QString> number = Members::checkedNumber(Edit1->text());
    if (!number || !showMember(*number)) {
        m_prompter.ask(PointsRedemption::notFoundMessage());
        return;
    }
    // A newly shown member starts with an empty points entry.
    Edit2->clear();
    Edit2->setFocus();
}

// Connected to textEdited, which fires only on typing, so the clear() below does not call this
// again.
void Tchangemarkdlg::Edit2Change()
{
    // Compares the typed points with the usable points shown in Label15.
    if (!PointsRedemption::exceedsShown(Edit2->text(), Label15->text()))
        return;
    m_prompter.ask(PointsRedemption::typedTooManyMessage());
    Edit2->clear();
    Edit2->setFocus();
}

void Tchangemarkdlg::BitBtn1Click()
{
    Tmarkintroldlg notes(m_context, this);
    // The note is replaced only when the dialog was accepted and a note was chosen.
    if (notes.exec() == QDialog::Accepted && notes.chosenNote())
        dxMemo1->setPlainText(*notes.chosenNote());
}

void Tchangemarkdlg::BitBtn2Click()
{
    using F = PointsRedemption::Field;
    // Maps a refused field to its widget; None gives no widget.
    auto widgetOf = [this](F f) -> QWidget * {
        switch (f) {
        case F::Number:
            return Edit1;
        case F::Points:
            return Edit2;
        case F::Note:
            return dxMemo1;
        case F::None:
            break;
        }
        return nullptr;
    };
    auto refuse = [&](const PointsRedemption::Refusal &r) {
        // Too many points: the entry is emptied for another try.
        if (r.reason == PointsRedemption::Reason::NotEnough)
            Edit2->clear();
        showRefusal(m_prompter, std::optional(r), widgetOf);
    };

    // The shown usable points and member labels go in as text, along with m_lookedUp and the typed
    // card number.
    const PointsRedemption::Request request{Edit1->text(),   m_lookedUp,    Label3->text(),        Label5->text(),
                                            Label15->text(), Edit2->text(), dxMemo1->toPlainText()};
    // The date passed in comes from the services clock.
    const auto checked = PointsRedemption::check(request, m_context.services().clock.today());
    // The result holds either a Refusal or a Redemption.
    if (const auto *r = std::get_if<PointsRedemption::Refusal>(&checked)) {
        refuse(*r);
        return;
    }
    const auto &redemption = std::get<PointsRedemption::Redemption>(checked);
    const auto outcome = runGuardedFor(m_prompter, PointsRedemption::failedContext(), [&] {
        return PointsRedemption::redeem(m_context.ADOConnection1(), redemption);
    });
    // An empty outcome stops here and leaves every entry as typed.
    if (!outcome)
        return;
    if (*outcome != PointsRedemption::Outcome::Redeemed) {
        // Another workstation changed the member meanwhile: show what is stored now.
        if (*outcome == PointsRedemption::Outcome::MemberGone)
            clearMember();
        else
            showMember(m_lookedUp);
        // refusalFor turns the outcome into a refusal; when its reason is NotEnough, refuse also
        // empties the points entry.
        refuse(PointsRedemption::refusalFor(*outcome));
        return;
    }
    // Any answer but Yes closes the dialog as accepted; Yes resets the form for the next member.
    if (m_prompter.ask(PointsRedemption::againQuestion()) != Prompter::Yes) {
        accept();
        return;
    }
    Edit1->clear();
    clearMember();
    Edit2->clear();
    dxMemo1->clear();
    Edit1->setFocus();
}
