/*
 * A modal dialog in which an operator picks or types a name and a password to authorise the action
 * named by Mode. Each show refills the names from the database and clears both entries. OK hands
 * name, password, the shared try counter and the time to Authorization::check; a granted outcome
 * writes the name into the opener's string and accepts, while any other outcome is acted on as it
 * says: show its message, clear the password, focus and select a field. Cancel rejects and leaves
 * the opener's string untouched.
 */
#include "Tuidanpasdlg.h"

#include "Authorization.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "Operators.h"
#include "Placement.h"
#include "Services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// m_authorizedName is a reference to the caller's string, which therefore must outlive the dialog.
Ttuidanpasdlg::Ttuidanpasdlg(Services &services, const QString &mode, QString &authorizedName, QWidget *parent)
    : QDialog(parent), Mode(mode), m_services(services), m_authorizedName(authorizedName)
{
    setObjectName(u"tuidanpasdlg"_s);
    setWindowTitle(u"退单密码设置"_s);
    setModal(true);

    auto *group = new QGroupBox(this);
    group->setObjectName(u"GroupBox1"_s);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    // Editable so that a name missing from the list can still be typed; NoInsert keeps typed names
    // out of the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(200);
    Edit1 = DialogParts::passwordEdit(group, u"Edit1"_s);
    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->setContentsMargins(18, 16, 18, 14);
    form->addRow(u"用 户 名"_s, ComboBox1);
    form->addRow(u"输入密码"_s, Edit1);

    // The connects below use BitBtn1 and BitBtn2 after this call has set them, so they have to
    // come after it.
    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"确定"_s, BitBtn2, u"取消"_s, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Ttuidanpasdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Ttuidanpasdlg::BitBtn2Click);
    // Runs on every show, not once, so the list reflects the operators stored at that moment.
    onShow(*this, [this] { FormShow(); });
}

void Ttuidanpasdlg::FormShow()
{
    ComboBox1->clear();
    // The read runs through runGuarded with the prompter; if it throws, the list stays as cleared
    // above.
    runGuarded(m_services.prompter, [this] { ComboBox1->addItems(Operators::names(m_services.ADOConnection1)); });
    // Index -1 leaves the name box empty instead of on the first operator.
    ComboBox1->setCurrentIndex(-1);
    Edit1->clear();
    ComboBox1->setFocus();
}

void Ttuidanpasdlg::BitBtn1Click()
{
    const auto checked = runGuardedFor(m_services.prompter, [this] {
        return Authorization::check(m_services.ADOConnection1, Mode, ComboBox1->currentText(), Edit1->text(),
                                    m_services.passwordTries, m_services.clock.now());
    });
    // An empty result means the check itself failed; the dialog then stays open with nothing
    // changed.
    if (!checked)
        return;
    const Authorization::Outcome &outcome = *checked;
    if (outcome.granted) {
        // Only this branch writes the opener's string, so a refused or cancelled try leaves its
        // previous value.
        m_authorizedName = outcome.name;
        m_services.prompter.ask(outcome.message);
        accept();
        return;
    }
    // A refusal may carry no text; then the fields are adjusted without a message.
    if (!outcome.message.text.isEmpty())
        m_services.prompter.ask(outcome.message);
    if (outcome.clearPassword)
        Edit1->clear();
    if (outcome.focus == Authorization::Field::Name) {
        ComboBox1->setFocus();
        // The box is editable, so lineEdit() is normally present; the check keeps selectAll off a
        // null pointer.
        if (outcome.select && ComboBox1->lineEdit())
            ComboBox1->lineEdit()->selectAll();
    } else if (outcome.focus == Authorization::Field::Password) {
        Edit1->setFocus();
        if (outcome.select)
            Edit1->selectAll();
    }
}

void Ttuidanpasdlg::BitBtn2Click()
{
    reject();
}
