/*
 * Tops up a member's card. The member is looked up from the number typed (Enter) or read from the
 * card. lookUp keeps the result in m_member and fills the read-only boxes, or clears them. 充值
 * validates the four entries through StoredValue::read. It tops up only when the validated number
 * is the looked-up member's; otherwise it looks that number up first. It then adds name, type, day
 * and operator, calls StoredValue::topUp, optionally opens the cash drawer, and asks whether to
 * carry on. widgetOf turns a refused field into the widget to focus.
 */
#include "Savingmoneydlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "IniIo.h"
#include "MoneyMask.h"
#include "NumberKeyFilter.h"
#include "SettingsKeys.h"
#include "StoredValue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The range the arrows step within; typed text is not limited by it.
constexpr int UpDownMin = 0;
constexpr int UpDownMax = 32767;

// An editable amount box that starts at "0", takes only the keys of a signed decimal and shows "0"
// again when emptied, with an up-down arrow pair beside it.
QComboBox *amountBox(QWidget *parent, const QString &name, const QStringList &items, QHBoxLayout *&row)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A typed amount is taken as typed: the presets apply only when chosen, never by completing
    // what is typed ("10" would become 100).
    box->setCompleter(nullptr);
    box->addItems(items);
    box->setEditText(u"0"_s);
    box->setMinimumWidth(140);
    // Fractions and a minus sign may be typed, so a typed amount can fall outside the arrows'
    // range.
    NumberKeyFilter::install(box->lineEdit(), {.fraction = true, .minus = true});
    // Emptying the text puts "0" back, so the box is never blank.
    QObject::connect(box, &QComboBox::editTextChanged, box, [box](const QString &text) {
        if (text.isEmpty())
            box->setEditText(u"0"_s);
    });

    // The arrows step the box's whole number; a text that is none counts as the lowest value.
    auto step = [box](int by) {
        bool ok = false;
        // For example, "12" steps up to 13. "12.5" does not parse as a whole number, so it counts
        // as 0 and steps up to 1. "-3" stepped down is clamped to 0.
        int value = box->currentText().trimmed().toInt(&ok);
        if (!ok)
            value = UpDownMin;
        box->setEditText(QString::number(std::clamp(value + by, UpDownMin, UpDownMax)));
    };
    auto arrow = [parent](Qt::ArrowType type, const QString &objectName) {
        auto *b = new QToolButton(parent);
        b->setObjectName(objectName);
        b->setArrowType(type);
        // Holding an arrow steps repeatedly.
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        // Clicking an arrow leaves focus in the amount box.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QToolButton *up = arrow(Qt::UpArrow, name + u"Up"_s);
    QToolButton *down = arrow(Qt::DownArrow, name + u"Down"_s);
    QObject::connect(up, &QToolButton::clicked, box, [step] { step(1); });
    QObject::connect(down, &QToolButton::clicked, box, [step] { step(-1); });
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    // The caller places this row in its form; placing the box alone would leave the arrows out.
    row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(box, 1);
    row->addLayout(arrows);
    return box;
}

QLineEdit *shownBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setMinimumWidth(160);
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter in the number box looks the member up; it must not press a button as well.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

Tsavingmoneydlg::Tsavingmoneydlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.prompter())
{
    setObjectName(u"savingmoneydlg"_s);
    setWindowTitle(u"会员充值"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *memberBox = new QGroupBox(u"会员信息"_s, this);
    memberBox->setObjectName(u"GroupBox1"_s);
    Edit1 = DialogParts::passwordEdit(memberBox, u"Edit1"_s, 160);
    Edit1->setMaxLength(250);
    Edit2 = shownBox(memberBox, u"Edit2"_s);
    Edit3 = shownBox(memberBox, u"Edit3"_s);
    Edit4 = shownBox(memberBox, u"Edit4"_s);
    Edit5 = shownBox(memberBox, u"Edit5"_s);
    Edit6 = shownBox(memberBox, u"Edit6"_s);
    auto *memberForm = new QFormLayout(memberBox);
    memberForm->addRow(u"会员编号"_s, Edit1);
    memberForm->addRow(u"会员姓名"_s, Edit2);
    memberForm->addRow(u"会员类型"_s, Edit3);
    memberForm->addRow(u"享受折率"_s, Edit4);
    memberForm->addRow(u"会员积分"_s, Edit5);
    memberForm->addRow(u"卡内余额"_s, Edit6);

    auto *topUpBox = new QGroupBox(u"充值信息"_s, this);
    topUpBox->setObjectName(u"GroupBox2"_s);
    // Presets: amounts 50 and 100 to 900; bonuses 10 to 90 and then 100 to 900; points 1 to 9.
    QStringList amounts{u"50"_s};
    QStringList bonuses;
    QStringList points;
    for (int i = 1; i <= 9; ++i) {
        amounts << QString::number(i * 100);
        bonuses << QString::number(i * 10);
        points << QString::number(i);
    }
    for (int i = 1; i <= 9; ++i)
        bonuses << QString::number(i * 100);
    QHBoxLayout *row1 = nullptr, *row2 = nullptr, *row3 = nullptr;
    ComboBox1 = amountBox(topUpBox, u"ComboBox1"_s, amounts, row1);
    ComboBox2 = amountBox(topUpBox, u"ComboBox2"_s, bonuses, row2);
    ComboBox3 = amountBox(topUpBox, u"ComboBox3"_s, points, row3);
    auto *topUpForm = new QFormLayout(topUpBox);
    topUpForm->addRow(u"充值金额"_s, row1);
    topUpForm->addRow(u"奖励金额"_s, row2);
    topUpForm->addRow(u"奖励积分"_s, row3);

    BitBtn3 = button(this, u"BitBtn3"_s, u"读卡"_s);
    BitBtn1 = button(this, u"BitBtn1"_s, u"充值"_s);
    BitBtn2 = button(this, u"BitBtn2"_s, u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(memberBox, 1);
    boxes->addWidget(topUpBox, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    connect(Edit1, &QLineEdit::returnPressed, this, &Tsavingmoneydlg::Edit1Enter);
    connect(BitBtn3, &QPushButton::clicked, this, &Tsavingmoneydlg::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tsavingmoneydlg::BitBtn1Click);
    // 退出 only rejects; nothing is saved.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
}

QWidget *Tsavingmoneydlg::widgetOf(int field) const
{
    // The int is read back as a StoredValue::Field. None, or no match, gives null, and then the
    // refusal has no widget to focus.
    switch (StoredValue::Field(field)) {
    case StoredValue::Field::Number:
        return Edit1;
    case StoredValue::Field::Amount:
        return ComboBox1;
    case StoredValue::Field::Bonus:
        return ComboBox2;
    case StoredValue::Field::Points:
        return ComboBox3;
    case StoredValue::Field::None:
        break;
    }
    return nullptr;
}

void Tsavingmoneydlg::Edit1Enter()
{
    lookUp();
}

void Tsavingmoneydlg::BitBtn3Click()
{
    // When the card cannot be read, the message is shown and the number box keeps its text.
    const std::optional<QString> card = Members::readCard();
    if (!card) {
        m_prompter.ask(StoredValue::cardFailedMessage());
        return;
    }
    Edit1->setText(*card);
    lookUp();
}

void Tsavingmoneydlg::lookUp()
{
    // Cleared first, so that a failed or refused look-up leaves no earlier member behind for 充值 to
    // pay.
    m_member.reset();
    const auto found
        = runGuardedFor(m_prompter, [&] { return StoredValue::lookUp(m_context.ADOConnection1(), Edit1->text()); });
    // An empty result means the guarded call failed and the prompter handled it; the member boxes
    // are cleared.
    if (!found) {
        showMember();
        return;
    }
    // A refusal clears the boxes, then shows the refusal and focuses the field it names.
    if (const auto *refusal = std::get_if<StoredValue::Refusal>(&*found)) {
        showMember();
        showRefusal(m_prompter, std::optional(*refusal), [this](StoredValue::Field f) { return widgetOf(int(f)); });
        return;
    }
    m_member = std::get<Members::Member>(*found);
    showMember();
    Edit1->setFocus();
}

void Tsavingmoneydlg::showMember()
{
    if (!m_member) {
        for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5, Edit6})
            e->clear();
        return;
    }
    // If reading the money mask fails, the balance is shown with the fallback mask.
    QString mask = MoneyMask::Fallback;
    runGuarded(m_prompter, [&] { mask = m_context.moneyMask(); });
    Edit2->setText(m_member->name);
    Edit3->setText(m_member->type);
    Edit4->setText(QString::number(m_member->rate));
    Edit5->setText(QString::number(m_member->points));
    Edit6->setText(m_member->balance.format(mask));
}

// Readies the dialog for another top-up: no member, empty number, all three amounts back to "0".
void Tsavingmoneydlg::clearEntries()
{
    m_member.reset();
    Edit1->clear();
    showMember();
    for (QComboBox *box : {ComboBox1, ComboBox2, ComboBox3})
        box->setEditText(u"0"_s);
    Edit1->setFocus();
}

void Tsavingmoneydlg::BitBtn1Click()
{
    using namespace StoredValue;
    auto focusOf = [this](Field f) { return widgetOf(int(f)); };
    auto checked = read({Edit1->text(), ComboBox1->currentText(), ComboBox2->currentText(), ComboBox3->currentText()});
    if (const auto *refusal = std::get_if<Refusal>(&checked)) {
        showRefusal(m_prompter, std::optional(*refusal), focusOf);
        // When the refused field is one of the amount boxes and the refusal asks for it, its text
        // is selected so the next keys replace it.
        if (auto *box = qobject_cast<QComboBox *>(focusOf(refusal->focus)); box && refusal->select)
            box->lineEdit()->selectAll();
        return;
    }
    TopUp topUp = std::get<TopUp>(checked);
    // The number box shows only stars: money goes only to the member whose name the boxes show. A
    // number typed since the look-up is looked up now, and the next press tops that member up.
    if (!m_member || m_member->number != topUp.number) {
        lookUp();
        return;
    }
    topUp.name = m_member->name;
    topUp.type = m_member->type;
    // The day comes from the clock service, not from the entries.
    topUp.day = m_context.services().clock.today();
    topUp.operatorName = m_context.operatorName();
    const auto outcome
        = runGuardedFor(m_prompter, FailedText, [&] { return StoredValue::topUp(m_context.ADOConnection1(), topUp); });
    if (!outcome)
        return;
    // The member was gone when the top-up ran, so the shown details are dropped and the number is
    // refused.
    if (*outcome == Outcome::NoMember) {
        m_member.reset();
        showMember();
        showRefusal(m_prompter, std::optional(Refusal{wrongNumberMessage(), Field::Number}), focusOf);
        return;
    }
    // The money is in: a drawer or a settings file that fails is only reported.
    runGuarded(m_prompter, [&] {
        // The drawer opens only when the POS cash box setting is true.
        if (m_context.IniIo1().ReadBool(Settings::Pos::Section, Settings::Pos::CashBox))
            m_context.OpenCashDrawer();
    });
    // Yes clears the dialog for the next member; any other answer closes it as accepted.
    if (m_prompter.ask(continueQuestion()) == Prompter::Yes)
        clearEntries();
    else
        accept();
}
