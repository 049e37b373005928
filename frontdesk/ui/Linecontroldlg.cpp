/*
 * A modal dialog for the number of empty lines fed after a ticket and the spacing flag for order
 * tickets. Both values are kept in the Pos section through IniIo1. FormShow loads the saved values
 * each time the window shows. BitBtn1Click checks the count, writes both keys under one guard, and
 * accepts only if neither write threw. Cancel rejects without writing.
 */
#include "Linecontroldlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CommonTexts.h"
#include "DialogParts.h"
#include "Errors.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Tickets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Pos = Settings::Pos;

Tlinecontroldlg::Tlinecontroldlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"linecontroldlg"_s);
    setWindowTitle(u"票尾空行设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMinimumWidth(120);
    NumberKeyFilter::install(Edit1, NumberKeyOptions{.fraction = true});
    // An emptied field reads as no lines rather than as nothing.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            // Selecting the 0 lets the next digit replace it: typing 3 gives "3", not "03".
            Edit1->setText(u"0"_s);
            Edit1->selectAll();
        }
    });
    auto *form = new QFormLayout;
    form->addRow(u"票尾打印空行数"_s, Edit1);

    auto *spacingBox = new QGroupBox(u"下单票间距控制"_s, this);
    spacingBox->setObjectName(u"GroupBox1"_s);
    spacingBox->setMinimumWidth(300);
    RadioButton1 = new QRadioButton(u"有间距"_s, spacingBox);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"无间距"_s, spacingBox);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    // The default until FormShow reads the saved flag.
    RadioButton2->setChecked(true);
    auto *spacingLayout = new QHBoxLayout(spacingBox);
    spacingLayout->addWidget(RadioButton1);
    spacingLayout->addSpacing(24);
    spacingLayout->addWidget(RadioButton2);
    spacingLayout->addStretch();

    auto *buttons = DialogParts::buttonRow(this, BitBtn1, u"保存设置"_s, BitBtn2, u"取消返回"_s, true);
    // Off, so Enter never lands on the cancel button.
    BitBtn2->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    // The window is fixed at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(spacingBox);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tlinecontroldlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // No once flag, so the saved values are read again and the window is centred on every show.
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

void Tlinecontroldlg::FormShow()
{
    runGuarded(m_prompter, [this] {
        // A key never saved reads as -1.
        Edit1->setText(QString::number(m_context.IniIo1().ReadInteger(Pos::Section, Pos::LineControl)));
        (m_context.IniIo1().ReadBool(Pos::Section, Pos::LineFlag) ? RadioButton1 : RadioButton2)->setChecked(true);
    });
    // The count is focused and selected, ready to be retyped.
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tlinecontroldlg::BitBtn1Click()
{
    bool ok = false;
    // Empty text or text that is not an integer leaves ok false. For example, "2.5" or "abc" gives
    // the error below.
    const int lines = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        m_prompter.error(u"Lunet餐饮管理专家"_s, u"'"_s + Edit1->text() + u"' is not a valid integer value"_s);
        Edit1->setFocus();
        return;
    }
    // Below 1 is "no feeds", as a key never saved (-1) is; only a count beyond the limit is refused.
    if (lines > Tickets::MaxFeeds) {
        // The message is given MaxFeeds + 1: a count equal to MaxFeeds is accepted, MaxFeeds + 1
        // is refused.
        m_prompter.ask(
            CommonMessages::numberOutOfRange(u"票尾打印空行数"_s, true, QString::number(Tickets::MaxFeeds + 1)));
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // Both keys are written inside one guard. A throw skips the success message and leaves the
    // dialog open.
    const bool saved = runGuarded(m_prompter, [&] {
        m_context.IniIo1().WriteInteger(Pos::Section, Pos::LineControl, lines);
        m_context.IniIo1().WriteBool(Pos::Section, Pos::LineFlag, RadioButton1->isChecked());
    });
    if (!saved)
        return;
    m_prompter.information(u"提示"_s, u"设置成功！"_s);
    accept();
}
