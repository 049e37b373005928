/*
 * Lets the operator choose the card reader port, COM1 to COM4, kept as an integer in the SetCard
 * settings section. When the dialog is shown, FormShow checks the radio button of the stored port.
 * 保存 writes the checked port, confirms, and closes.
 */
#include "Setcarddlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "IniIo.h"
#include "Placement.h"
#include "SettingsKeys.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace SetCard = Settings::SetCard;

Tsetcarddlg::Tsetcarddlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"setcarddlg"_s);
    setWindowTitle(u"读卡器端口设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *box = new QGroupBox(u"选择端口"_s, this);
    box->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(24, 12, 24, 12);
    grid->setHorizontalSpacing(40);
    auto *group = new QButtonGroup(this);
    // Pointers to the four member fields, so the loop both creates the buttons and stores them in
    // the public fields.
    QRadioButton **radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(u"COM"_s + QString::number(i + 1), box);
        r->setObjectName(u"RadioButton"_s + QString::number(i + 1));
        // The button id equals the port number, 1 to 4.
        group->addButton(r, i + 1);
        // Two per row: i = 3 goes to row 1, column 1.
        grid->addWidget(r, i / 2, i % 2);
        *radios[i] = r;
    }

    auto *buttons = DialogParts::buttonRow(this, BitBtn1, u"保存"_s, BitBtn2, u"取消"_s, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tsetcarddlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onShow(*this, [this] { FormShow(); });
}

QRadioButton *Tsetcarddlg::radio(int port) const
{
    // Only ports 1 to 4 have a button; any other value gives null.
    switch (port) {
    case 1:
        return RadioButton1;
    case 2:
        return RadioButton2;
    case 3:
        return RadioButton3;
    case 4:
        return RadioButton4;
    default:
        return nullptr;
    }
}

int Tsetcarddlg::checkedPort() const
{
    // The button group is exclusive, so at most one is checked. The lowest checked port is
    // returned.
    for (int port = 1; port <= 4; ++port)
        if (radio(port)->isChecked())
            return port;
    return 0;
}

void Tsetcarddlg::FormShow()
{
    runGuarded(m_context.prompter(), [&] {
        // A stored value outside 1 to 4 leaves all buttons unchecked.
        if (QRadioButton *r = radio(m_context.IniIo1().ReadInteger(SetCard::Section, SetCard::ComPost)))
            r->setChecked(true);
    });
}

void Tsetcarddlg::BitBtn1Click()
{
    const int port = checkedPort();
    const bool saved = runGuarded(m_context.prompter(), [&] {
        // With no port checked, nothing is written.
        if (port != 0)
            m_context.IniIo1().WriteInteger(SetCard::Section, SetCard::ComPost, port);
    });
    // If the write fails, the dialog stays open.
    if (!saved)
        return;
    m_context.prompter().information(u"提示"_s, u"端口成功保存！"_s);
    accept();
}
