/*
 * Lets the user choose where this workstation's checkout receipts print, and saves that choice.
 * The two kind radios switch the dialog between raw-port mode, where the COM/LPT radios are
 * enabled, and system-printer mode, where the tree lists the system printers with this
 * workstation's saved receipt printers ticked. FormShow loads the ini settings and the kind.
 * applyPrinterKind refreshes the controls whenever the kind changes. Button1Click prints a test on
 * the current choice, and BitBtn1Click writes the paper width, the kind, the port or printers, and
 * the two check boxes before closing.
 */
#include "Possetdlg.h"

#include "AppContext.h"
#include "CashDrawer.h"
#include "CommandGuard.h"
#include "Devices.h"
#include "Placement.h"
#include "PrinterList.h"
#include "Prompter.h"
#include "ReceiptSettings.h"
#include "SettingsKeys.h"
#include "Workstation.h"

#include <QButtonGroup>
#include <QCheckBox>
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
const QString Hint = u"提示"_s;
// Order matters: entry i becomes the radio named RadioButton(i+1), so COM1 is RadioButton1 and
// LPT2 is RadioButton6.
const QStringList PortNames = {u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s, u"LPT1"_s, u"LPT2"_s};
} // namespace

Tpossetdlg::Tpossetdlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"possetdlg"_s);
    setWindowTitle(u"结帐小票打印设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    const auto radio = [](QWidget *owner, int number, const QString &caption) {
        auto *b = new QRadioButton(caption, owner);
        b->setObjectName(u"RadioButton"_s + QString::number(number));
        return b;
    };

    RadioButton8 = radio(this, 8, u"POS打印机"_s);
    RadioButton7 = radio(this, 7, u"普通打印机"_s);
    // The group keeps the two kinds exclusive. Each switch fires toggled on both buttons, which is
    // why the handler below acts only on the one turned on.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(RadioButton8);
    kinds->addButton(RadioButton7);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(RadioButton8);
    kindRow->addSpacing(24);
    kindRow->addWidget(RadioButton7);
    kindRow->addStretch();

    auto *portBox = new QGroupBox(u"选择结帐POS机连接端口"_s, this);
    auto *portGrid = new QGridLayout(portBox);
    portGrid->setHorizontalSpacing(18);
    // Three ports go to a row: index 4 (LPT1) lands at row 4/3 = 1, column 4%3 = 1.
    for (int i = 0; i < PortNames.size(); ++i) {
        m_ports.append(radio(portBox, i + 1, PortNames[i]));
        portGrid->addWidget(m_ports.back(), i / 3, i % 3);
    }
    // COM1 is the default tick until FormShow checks the saved port.
    RadioButton1 = m_ports.front();
    RadioButton1->setChecked(true);

    auto *paperBox = new QGroupBox(u"票据类型"_s, this);
    RadioButton9 = radio(paperBox, 9, u"T_POS58(58mm票据)"_s);
    RadioButton10 = radio(paperBox, 10, u"T_POS76(76mm票据)"_s);
    // Only a default: FormShow picks 58 mm or 76 mm from the saved setting.
    RadioButton9->setChecked(true);
    auto *paperColumn = new QVBoxLayout(paperBox);
    paperColumn->addWidget(RadioButton9);
    paperColumn->addWidget(RadioButton10);

    CheckBox1 = new QCheckBox(u"买单后自动打开钱柜"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox2 = new QCheckBox(u"结帐单据打印小计"_s, this);
    CheckBox2->setObjectName(u"CheckBox2"_s);

    auto *printerBox = new QGroupBox(u"普通打印机选择"_s, this);
    ListView1 = PrinterList::create(printerBox);
    ListView1->setMinimumSize(260, 200);
    auto *printerColumn = new QVBoxLayout(printerBox);
    printerColumn->addWidget(ListView1);

    auto *choices = new QVBoxLayout;
    choices->addWidget(portBox);
    choices->addWidget(paperBox);
    choices->addWidget(CheckBox1);
    choices->addWidget(CheckBox2);
    choices->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(choices);
    body->addWidget(printerBox, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(kindRow);
    layout->addLayout(body, 1);
    layout->addLayout(PrinterList::testButtonRow(this, Button1, u"打印测试"_s, BitBtn1, BitBtn2));

    for (QRadioButton *kind : {RadioButton8, RadioButton7})
        connect(kind, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyPrinterKind();
        });
    connect(Button1, &QPushButton::clicked, this, &Tpossetdlg::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tpossetdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

QString Tpossetdlg::workstation() const
{
    // The trimmed shown name is the key under which this workstation's receipt printers are read
    // and replaced in the database.
    return Workstation::shownName(m_context.IniIo1()).trimmed();
}

void Tpossetdlg::FormShow()
{
    // Stays false when reading the settings fails, so the dialog then opens in system-printer
    // mode.
    bool rawPort = false;
    runGuarded(m_prompter, [&] {
        const TIniIo &ini = m_context.IniIo1();
        PrinterList::checkPort(m_ports, Devices::portName(ini.ReadString(Pos::Section, Pos::Port)));
        CheckBox1->setChecked(ini.ReadBool(Pos::Section, Pos::CashBox));
        CheckBox2->setChecked(ini.ReadBool(Pos::Section, Pos::SubTotal));
        // The paper receipts print on: 58 mm only when saved so, 76 mm otherwise (a fresh install too).
        (ini.ReadString(Pos::Section, Pos::JPos).trimmed() == u"58"_s ? RadioButton9 : RadioButton10)->setChecked(true);
        rawPort = ini.ReadBool(Tavro::Section, Tavro::MPrintKind);
    });
    {
        // Blocking both kind radios keeps setChecked from running applyPrinterKind through the
        // toggled handler. The explicit call below then runs it exactly once, even when the radio
        // was already checked and no toggle would fire.
        const QSignalBlocker block8(RadioButton8);
        const QSignalBlocker block7(RadioButton7);
        (rawPort ? RadioButton8 : RadioButton7)->setChecked(true);
    }
    applyPrinterKind();
}

void Tpossetdlg::applyPrinterKind()
{
    // Raw-port mode enables the port radios and leaves the tree empty and disabled; system-printer
    // mode does the opposite.
    const bool rawPort = RadioButton8->isChecked();
    for (QRadioButton *b : m_ports)
        b->setEnabled(rawPort);
    // Cleared on every switch, so returning to system-printer mode rebuilds the list and its ticks
    // from the saved state, not from ticks made before the switch.
    ListView1->clear();
    ListView1->setEnabled(!rawPort);
    if (rawPort)
        return;
    PrinterList::fill(*ListView1, m_context.CustPrinter1().Printers());
    // Guarded on its own: if the saved receipt printers cannot be read, the system printers stay
    // listed with nothing ticked.
    runGuarded(m_prompter, [this] {
        QStringList names;
        for (const Tickets::PrinterRow &row :
             ReceiptSettings::receiptPrinters(m_context.ADOConnection1(), workstation()))
            names.append(row.name);
        PrinterList::tick(*ListView1, names);
    });
}

void Tpossetdlg::Button1Click()
{
    // The 76 mm radio selects the wide test layout for both kinds of printer.
    const bool wide = RadioButton10->isChecked();
    if (!RadioButton8->isChecked()) {
        const Tickets::SendResult result
            = Tickets::printOnEach(m_context.CustPrinter1(), PrinterList::ticked(*ListView1),
                                   ReceiptSettings::testPrintLines(Tickets::Output::Printer, wide));
        // A failed print on system printers is shown as information; a failed port test below is
        // shown as a warning.
        if (!result.printed)
            m_prompter.information(Hint, result.message);
        return;
    }
    const QString port = checkedPort();
    const Tickets::SendResult result = ReceiptSettings::printPortTest(port, wide);
    // A failed port test returns before the drawer pulse, so a dead port raises one message, not
    // two.
    if (!result.printed) {
        m_prompter.warning(Hint, result.message);
        return;
    }
    // The drawer hangs on the printer: testing one tests both.
    if (CheckBox1->isChecked() && !CashDrawer::pulse(port).ok())
        CashDrawer::reportFailure(m_prompter);
}

void Tpossetdlg::BitBtn1Click()
{
    // accept is the block's last step, so the dialog closes only after every write before it has
    // run.
    runGuarded(m_prompter, [&] {
        TIniIo &ini = m_context.IniIo1();
        // The paper width is written first, whatever the kind, so it is already saved when the
        // empty-selection check below returns.
        ini.WriteString(Pos::Section, Pos::JPos, RadioButton9->isChecked() ? u"58"_s : u"76"_s);
        if (RadioButton8->isChecked()) {
            ini.WriteBool(Tavro::Section, Tavro::MPrintKind, true);
            // Answering no still saves raw-port mode and the remaining settings, keeping whichever
            // port was saved before.
            if (m_prompter.yesNo(Prompter::Icon::Question, Hint, u"是否已经确定好端口？"_s)) {
                const QString port = checkedPort();
                ini.WriteString(Pos::Section, Pos::Port, port);
                m_prompter.information(Hint, u"POS机端口已经成功设置为"_s + port + u"端口"_s);
            }
        } else {
            const QList<Tickets::PrinterChoice> printers = PrinterList::ticked(*ListView1);
            // With no printer ticked, nothing further is written and the dialog stays open for a
            // choice.
            if (printers.isEmpty()) {
                m_prompter.information(Hint, u"请您选择打印机！"_s);
                return;
            }
            // The printers go first: when they cannot be saved receipts keep going where they went.
            ReceiptSettings::replaceReceiptPrinters(m_context.ADOConnection1(), workstation(), printers);
            ini.WriteBool(Tavro::Section, Tavro::MPrintKind, false);
            m_prompter.information(Hint, u"普通打印机设置成功！"_s);
        }
        ini.WriteBool(Pos::Section, Pos::CashBox, CheckBox1->isChecked());
        ini.WriteBool(Pos::Section, Pos::SubTotal, CheckBox2->isChecked());
        accept();
    });
}
