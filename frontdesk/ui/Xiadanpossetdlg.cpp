/*
 * The dialog sets where this workstation's kitchen tickets print: raw to a port chosen from six
 * radios, or to system printers ticked in a list, plus a 58 or 76 mm paper width. FormShow loads
 * the port, width and output kind from the ini file. applyOutputKind then enables either the ports
 * or the list. For the list it fills in the system printers and ticks those recorded in the
 * database for this workstation. Button1 prints a test page the same way the chosen kind would.
 * BitBtn1 always saves the width. It then either confirms and stores the port, or replaces the
 * workstation's ticket printers in the database before clearing the raw-port flag. Ini and
 * database work runs inside runGuarded with the prompter.
 */
#include "Xiadanpossetdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Devices.h"
#include "DialogParts.h"
#include "Errors.h"
#include "Placement.h"
#include "PrinterList.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Tickets.h"
#include "Workstation.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Pos = Settings::Pos;

namespace {

// Title shared by every prompt of the dialog.
const QString Hint = u"提示"_s;

QRadioButton *radio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

Txiadanpossetdlg::Txiadanpossetdlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"xiadanpossetdlg"_s);
    setWindowTitle(u"下单POS端口设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    RadioButton8 = radio(this, u"RadioButton8"_s, u"POS打印机"_s);
    RadioButton7 = radio(this, u"RadioButton7"_s, u"普通打印机"_s);
    // The group keeps the two output kinds mutually exclusive.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(RadioButton8);
    kinds->addButton(RadioButton7);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(RadioButton8);
    kindRow->addSpacing(24);
    kindRow->addWidget(RadioButton7);
    kindRow->addStretch();

    auto *portBox = new QGroupBox(u"选择下单POS机连接端口"_s, this);
    portBox->setObjectName(u"GroupBox1"_s);
    auto *portGrid = new QGridLayout(portBox);
    portGrid->setHorizontalSpacing(18);
    const QStringList ports = {u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s, u"LPT1"_s, u"LPT2"_s};
    for (int i = 0; i < ports.size(); ++i) {
        auto *b = radio(portBox, u"RadioButton"_s + QString::number(i + 1), ports[i]);
        m_ports.append(b);
        // Three ports per row: i / 3 is the row and i % 3 the column. For example i = 4 (LPT1)
        // lands in row 1, column 1, and its object name is RadioButton5.
        portGrid->addWidget(b, i / 3, i % 3);
    }
    RadioButton1 = m_ports[0];
    RadioButton2 = m_ports[1];
    RadioButton3 = m_ports[2];
    RadioButton4 = m_ports[3];
    RadioButton5 = m_ports[4];
    RadioButton6 = m_ports[5];
    // COM1 and 58 mm stand as defaults until FormShow reads the stored settings.
    RadioButton1->setChecked(true);

    auto *paperBox = new QGroupBox(u"票据类型"_s, this);
    paperBox->setObjectName(u"GroupBox3"_s);
    RadioButton9 = radio(paperBox, u"RadioButton9"_s, u"T_POS58(58mm票据)"_s);
    RadioButton10 = radio(paperBox, u"RadioButton10"_s, u"T_POS76(76mm票据)"_s);
    RadioButton9->setChecked(true);
    auto *paperLayout = new QVBoxLayout(paperBox);
    paperLayout->addWidget(RadioButton9);
    paperLayout->addWidget(RadioButton10);

    auto *listBox = new QGroupBox(u"普通打印机选择"_s, this);
    listBox->setObjectName(u"GroupBox2"_s);
    ListView1 = PrinterList::create(listBox);
    ListView1->setMinimumSize(260, 180);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(ListView1);

    auto *left = new QVBoxLayout;
    left->addWidget(portBox);
    left->addWidget(paperBox);
    left->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(listBox, 1);

    // Button1, BitBtn1 and BitBtn2 are connected only after this call.
    auto *buttons = PrinterList::testButtonRow(this, Button1, u"打印测试"_s, BitBtn1, BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(kindRow);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Only the radio turning on calls applyOutputKind, so one switch of kind runs it once rather
    // than once for each radio.
    connect(RadioButton8, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            applyOutputKind();
    });
    connect(RadioButton7, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            applyOutputKind();
    });
    connect(Button1, &QPushButton::clicked, this, &Txiadanpossetdlg::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Txiadanpossetdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

QString Txiadanpossetdlg::workstation() const
{
    // The trimmed shown name is the key under which the workstation's ticket printers are read and
    // replaced.
    return Workstation::shownName(m_context.IniIo1()).trimmed();
}

void Txiadanpossetdlg::FormShow()
{
    TIniIo &ini = m_context.IniIo1();
    bool rawPort = false;
    runGuarded(m_prompter, [&] {
        // The stored Port1 text is turned into a port name by Devices::portName, and the matching
        // port radio is then checked.
        PrinterList::checkPort(m_ports, Devices::portName(ini.ReadString(Pos::Section, Pos::Port1)));
        // Only "76" after trimming selects 76 mm; any other value, missing included, selects 58
        // mm.
        const bool wide = ini.ReadString(Pos::Section, Pos::XPos).trimmed() == u"76"_s;
        (wide ? RadioButton10 : RadioButton9)->setChecked(true);
        // rawPort stays false unless this read runs, and then the normal-printer kind is shown.
        rawPort = ini.ReadBool(Tavro::Section, Tavro::XPrintKind);
    });
    {
        // The blockers stop setChecked from calling applyOutputKind. The explicit call below then
        // runs exactly once, even when the checked radio did not change and no toggle would fire.
        const QSignalBlocker b8(RadioButton8);
        const QSignalBlocker b7(RadioButton7);
        (rawPort ? RadioButton8 : RadioButton7)->setChecked(true);
    }
    applyOutputKind();
}

void Txiadanpossetdlg::applyOutputKind()
{
    // The list is cleared for both kinds; with raw port output it stays empty and disabled.
    const bool rawPort = RadioButton8->isChecked();
    for (QRadioButton *b : m_ports)
        b->setEnabled(rawPort);
    ListView1->setEnabled(!rawPort);
    ListView1->clear();
    if (rawPort)
        return;
    // The list first gets every system printer; only then are the workstation's recorded ticket
    // printers ticked.
    PrinterList::fill(*ListView1, m_context.CustPrinter1().Printers());
    runGuarded(m_prompter, [this] {
        QStringList names;
        for (const Tickets::PrinterRow &row : Tickets::ticketPrinters(m_context.ADOConnection1(), workstation()))
            names.append(row.name);
        PrinterList::tick(*ListView1, names);
    });
}

void Txiadanpossetdlg::Button1Click()
{
    // The test uses the width currently selected, which need not be saved yet.
    const bool wide = RadioButton10->isChecked();
    Tickets::SendResult result;
    // Raw output tests the checked port; otherwise the test lines go to each ticked printer.
    if (RadioButton8->isChecked()) {
        result = Tickets::printPortTest(checkedPort(), wide);
    } else {
        result = Tickets::printOnEach(m_context.CustPrinter1(), PrinterList::ticked(*ListView1),
                                      Tickets::testPrintLines(Tickets::Output::Printer, wide));
    }
    // Only a failed test print is reported; success stays silent.
    if (!result.printed)
        m_prompter.warning(Hint, result.message);
}

void Txiadanpossetdlg::BitBtn1Click()
{
    TIniIo &ini = m_context.IniIo1();
    runGuarded(m_prompter, [&] {
        // The width, and for raw output the flag, are written before the confirmation. Answering
        // no keeps them saved, leaves Port1 unchanged and keeps the dialog open.
        ini.WriteString(Pos::Section, Pos::XPos, RadioButton9->isChecked() ? u"58"_s : u"76"_s);
        if (RadioButton8->isChecked()) {
            ini.WriteBool(Tavro::Section, Tavro::XPrintKind, true);
            if (!m_prompter.yesNo(Prompter::Icon::Question, Hint, u"是否已经确定好端口？"_s))
                return;
            const QString port = checkedPort();
            ini.WriteString(Pos::Section, Pos::Port1, port);
            m_prompter.information(Hint, u"POS机端口已经成功设置为"_s + port + u"端口"_s);
            accept();
            return;
        }
        const QList<Tickets::PrinterChoice> printers = PrinterList::ticked(*ListView1);
        // With nothing ticked the dialog stays open; the width has already been written.
        if (printers.isEmpty()) {
            m_prompter.information(Hint, u"请您选择打印机！"_s);
            return;
        }
        // The printers go first: when they cannot be saved the tickets keep going where they went.
        Tickets::replaceTicketPrinters(m_context.ADOConnection1(), workstation(), printers);
        // The flag is cleared only after the printers were replaced without an error.
        ini.WriteBool(Tavro::Section, Tavro::XPrintKind, false);
        m_prompter.information(Hint, u"普通打印机设置成功！"_s);
        accept();
    });
}
