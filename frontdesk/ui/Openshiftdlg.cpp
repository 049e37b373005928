/*
 * A settings dialog that switches the shift feature on or off and, when on, chooses how the cash
 * drawer starts: with a new amount after each settlement or with a fixed amount typed into Edit1.
 * It holds two separate button groups, and the click handlers keep the dependent controls in step:
 * turning the feature off disables the policy choice, and choosing the fixed amount enables Edit1
 * and fills it from the settings. Each time the dialog is shown it re-reads the stored state and
 * replays the matching clicks. Confirming hands the choice to Shifts, then accepts, and on the
 * switch-on path also calls the restart callback.
 */
#include "Openshiftdlg.h"

#include "AppContext.h"
#include "Clock.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "IniIo.h"
#include "Money.h"
#include "NumberKeyFilter.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Shifts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

// `restartProgram` may be empty; BitBtn1Click calls it only when it is set.
Topenshiftdlg::Topenshiftdlg(AppContext &context, std::function<void()> restartProgram, QWidget *parent)
    : QDialog(parent), m_context(context), m_restartProgram(std::move(restartProgram))
{
    setObjectName(u"openshiftdlg"_s);
    setWindowTitle(u"交班设置"_s);
    setModal(true);
    const auto radio = [](const QString &name, const QString &caption, QWidget *box) {
        auto *r = new QRadioButton(caption, box);
        r->setObjectName(name);
        return r;
    };
    auto *feature = new QGroupBox(u"交班功能开关"_s, this);
    RadioButton1 = radio(u"RadioButton1"_s, u"关闭交班功能"_s, feature);
    RadioButton2 = radio(u"RadioButton2"_s, u"开启交班功能"_s, feature);
    auto *featureLayout = new QHBoxLayout(feature);
    featureLayout->addWidget(RadioButton1);
    featureLayout->addWidget(RadioButton2);
    featureLayout->addStretch();
    auto *policy = new QGroupBox(u"钱柜初始化控制"_s, this);
    RadioButton3 = radio(u"RadioButton3"_s, u"每次结款后都重新初始化钱箱金额"_s, policy);
    RadioButton4 = radio(u"RadioButton4"_s, u"每次结款后都固定钱箱初始化金额"_s, policy);
    Edit1 = new QLineEdit(policy);
    Edit1->setObjectName(u"Edit1"_s);
    NumberKeyFilter::install(Edit1, NumberKeyOptions{.fraction = true});
    Edit1->setMaximumWidth(120);
    auto *amount = new QHBoxLayout;
    amount->addSpacing(20);
    amount->addWidget(new QLabel(u"固定金额为"_s, policy));
    amount->addWidget(Edit1);
    amount->addWidget(new QLabel(u"元"_s, policy));
    amount->addStretch();
    auto *policyLayout = new QVBoxLayout(policy);
    policyLayout->addWidget(RadioButton3);
    policyLayout->addWidget(RadioButton4);
    policyLayout->addLayout(amount);
    // The two pairs are separate choices although they share the window.
    auto *featureGroup = new QButtonGroup(this);
    featureGroup->addButton(RadioButton1);
    featureGroup->addButton(RadioButton2);
    auto *policyGroup = new QButtonGroup(this);
    policyGroup->addButton(RadioButton3);
    policyGroup->addButton(RadioButton4);
    // The connections at the end of the constructor use BitBtn1 and BitBtn2, so this call must
    // come before them.
    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"确定"_s, BitBtn2, u"取消"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(feature);
    layout->addWidget(policy);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    // These connect to clicked, which Qt does not emit for setChecked, so showEvent and
    // RadioButton2Click call the handlers themselves after checking a button.
    connect(RadioButton1, &QRadioButton::clicked, this, &Topenshiftdlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Topenshiftdlg::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &Topenshiftdlg::RadioButton3Click);
    connect(RadioButton4, &QRadioButton::clicked, this, &Topenshiftdlg::RadioButton4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Topenshiftdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Topenshiftdlg::BitBtn2Click);
}

// Runs on every show, so choices left unconfirmed on an earlier showing are replaced by the stored
// settings.
void Topenshiftdlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool on = m_context.IniIo1().ReadBool(Tavro::Section, Tavro::OpenShift);
    (on ? RadioButton2 : RadioButton1)->setChecked(true);
    // setChecked alone leaves the dependent controls untouched; the handler brings them into line
    // with the stored state.
    if (on)
        RadioButton2Click();
    else
        RadioButton1Click();
}

// Only the two policy buttons; Edit1 is enabled or disabled separately by the click handlers,
// since it also depends on which policy is chosen.
void Topenshiftdlg::setPolicyEnabled(bool on)
{
    RadioButton3->setEnabled(on);
    RadioButton4->setEnabled(on);
}

// The policy buttons keep whatever check they had, but they are disabled and the amount box is
// emptied, so nothing from them reaches BitBtn1Click on the off path.
void Topenshiftdlg::RadioButton1Click()
{
    setPolicyEnabled(false);
    Edit1->clear();
    Edit1->setEnabled(false);
}

// The stored Auto flag picks the default policy: true checks the fixed amount and fills Edit1,
// false checks the new-amount-per-settlement choice.
void Topenshiftdlg::RadioButton2Click()
{
    setPolicyEnabled(true);
    if (m_context.IniIo1().ReadBool(Tavro::Section, Tavro::Auto)) {
        RadioButton4->setChecked(true);
        RadioButton4Click();
    } else {
        RadioButton3->setChecked(true);
        RadioButton3Click();
    }
}

void Topenshiftdlg::RadioButton3Click()
{
    Edit1->clear();
    Edit1->setEnabled(false);
}

// The stored Cash value is shown through Shifts::fixedCashText and selected, so the first key the
// cashier types replaces it.
void Topenshiftdlg::RadioButton4Click()
{
    Edit1->setEnabled(true);
    Edit1->setText(Shifts::fixedCashText(m_context.IniIo1().ReadFloat(Tavro::Section, Tavro::Cash)));
    Edit1->setFocus();
    Edit1->selectAll();
}

// Switching off needs the full Shifts::Context (database, Bast1, settings, clock and operator),
// while switching on only writes the settings with the fixed flag and amount; if neither feature
// button is checked, nothing happens and the dialog stays open.
void Topenshiftdlg::BitBtn1Click()
{
    Prompter &prompter = m_context.prompter();
    if (RadioButton1->isChecked()) {
        Shifts::Context c{m_context.ADOConnection1(), m_context.Bast1(), m_context.IniIo1(), m_context.services().clock,
                          m_context.operatorName()};
        if (!runGuarded(prompter, u"交班功能没有关闭。"_s, [&] { Shifts::switchOff(c); }))
            return;
        prompter.information(u"提示"_s, u"交班功能已经关闭！"_s);
        accept();
        return;
    }
    if (!RadioButton2->isChecked())
        return;
    const bool fixed = RadioButton4->isChecked();
    // Stays a default Money when the new-amount policy is chosen; only the fixed policy parses
    // Edit1.
    Money amount;
    if (fixed) {
        const std::optional<Money> parsed = Shifts::parseFixedCash(Edit1->text());
        // An amount that does not parse keeps the dialog open with the box focused and selected
        // for retyping.
        if (!parsed) {
            prompter.information(u"提示"_s, u"请您输入固定的钱箱初始化金额！"_s);
            Edit1->setFocus();
            Edit1->selectAll();
            return;
        }
        amount = *parsed;
    }
    // When runGuarded reports a failure, the dialog stays open and nothing is restarted.
    if (!runGuarded(prompter, u"交班功能没有开启。"_s, [&] { Shifts::switchOn(m_context.IniIo1(), fixed, amount); }))
        return;
    prompter.information(u"提示"_s, u"交班功能已经开启！需要重新启动软件才能生效！"_s);
    // Accepted before the restart callback runs; only the switch-on path restarts, the switch-off
    // path simply closes.
    accept();
    if (m_restartProgram)
        m_restartProgram();
}

void Topenshiftdlg::BitBtn2Click()
{
    reject();
}
