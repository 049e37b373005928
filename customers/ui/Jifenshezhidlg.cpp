/*
 * A modal dialog for the points rule: each Edit1 yuan spent earns Edit2 points. The rule is read
 * from IniIo1 each time the dialog is shown. On 确定, PointsRule::parse checks the two texts, a rule
 * for which switchesOff holds must be confirmed, and then the rule is written, the saved message
 * is shown and the dialog accepts.
 */
#include "Jifenshezhidlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "PointsRule.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *ruleEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(80);
    // The number key filter allows a fractional part, so a rule like 2.5 yuan can be typed.
    NumberKeyFilter::install(e, NumberKeyOptions{.fraction = true});
    // An emptied entry reads as 0, ready to be typed over.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString &text) {
        // Setting "0" fires textChanged again, but the text is no longer empty, so it doesn't
        // loop. For example, clearing "10" gives a selected "0", and typing "5" then leaves "5".
        if (text.isEmpty()) {
            e->setText(u"0"_s);
            e->selectAll();
        }
    });
    return e;
}

} // namespace

Tjifenshezhidlg::Tjifenshezhidlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.prompter())
{
    setObjectName(u"jifenshezhidlg"_s);
    setWindowTitle(u"顾客积分设置"_s);
    setModal(true);

    auto *group = new QGroupBox(u"积分设置"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    Edit1 = ruleEdit(group, u"Edit1"_s);
    Edit2 = ruleEdit(group, u"Edit2"_s);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(16, 16, 16, 16);
    row->addWidget(new QLabel(u"每消费"_s, group));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(u"元,积"_s, group));
    row->addWidget(Edit2);
    row->addWidget(new QLabel(u"分"_s, group));

    auto *buttons = DialogParts::buttonRow(this, BitBtn1, u"确定"_s, BitBtn2, u"取消"_s, true);
    // With auto-default off, putting the focus on 取消 doesn't make Enter press it.
    BitBtn2->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    // The dialog is fixed at the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tjifenshezhidlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow runs on every show, so a reopened dialog starts again from the stored rule.
    onShow(*this, [this] { FormShow(); });
}

void Tjifenshezhidlg::FormShow()
{
    // A read error is reported by the guard and leaves the entries as they were; the focus is set
    // anyway.
    runGuarded(m_prompter, [this] {
        const PointsRule rule = PointsRule::read(m_context.IniIo1());
        Edit1->setText(QString::number(rule.brim));
        Edit2->setText(QString::number(rule.standard));
    });
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tjifenshezhidlg::BitBtn1Click()
{
    // Both texts are read once, so parse, switchesOff and the saved message all see the same
    // strings.
    const QString brim = Edit1->text(), standard = Edit2->text();
    // The whole rule is checked before the question, so that nothing is asked of a rule that cannot be saved.
    const auto parsed = PointsRule::parse(brim, standard);
    if (const auto *refusal = std::get_if<PointsRule::Refusal>(&parsed)) {
        showRefusal(m_prompter, std::optional(*refusal),
                    [this](PointsRule::Field f) { return f == PointsRule::Field::Standard ? Edit2 : Edit1; });
        return;
    }
    // Any answer but Yes sets both entries to 0 and keeps the dialog open, with nothing written.
    if (PointsRule::switchesOff(brim, standard) && m_prompter.ask(PointsRule::switchOffQuestion()) != Prompter::Yes) {
        Edit1->setText(u"0"_s);
        Edit2->setText(u"0"_s);
        return;
    }
    // std::get can't fail, since a refusal returned above; if writing fails, the dialog stays
    // open.
    if (!runGuarded(m_prompter, [&] { std::get<PointsRule>(parsed).write(m_context.IniIo1()); }))
        return;
    // The saved message is built from the typed texts, and its answer is not used.
    m_prompter.ask(PointsRule::savedMessage(brim, standard));
    accept();
}
