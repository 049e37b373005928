/*
 * Sets how many lines a page holds on the system printers. Each time the dialog is shown, FormShow
 * refills the printer list. The test button prints on every ticked printer, and the save button
 * checks the typed number and writes it as LCount in the Tavro section before closing. The dialog
 * deletes itself when closed.
 */
#include "Frmlong.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CommonTexts.h"
#include "DialogParts.h"
#include "Errors.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "PrinterList.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Tickets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace {

const QString Hint = u"提示"_s;

} // namespace

Tfrmlong::Tfrmlong(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"frmlong"_s);
    setWindowTitle(u"跨页打印设置"_s);
    // The menu creates this dialog with new, so it frees itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *listBox = new QGroupBox(u"普通打印机选择"_s, this);
    listBox->setObjectName(u"GroupBox1"_s);
    ListView1 = PrinterList::create(listBox);
    ListView1->setMinimumSize(320, 180);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(ListView1);

    auto *label = new QLabel(u"输入测试长度"_s, this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    // Nine digits at most keeps the text inside int range (999999999 < 2147483647), so toInt fails
    // only on text that is not a number.
    Edit1->setMaxLength(9);
    NumberKeyFilter::install(Edit1);
    label->setBuddy(Edit1);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(label);
    lengthRow->addWidget(Edit1, 1);

    auto *buttons = PrinterList::testButtonRow(this, Button1, u"测试长度"_s, BitBtn1, BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(listBox, 1);
    layout->addLayout(lengthRow);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Tfrmlong::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmlong::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow runs on each show, so the printer list reflects the current printers.
    onShow(*this, [this] { FormShow(); });
}

void Tfrmlong::FormShow()
{
    PrinterList::fill(*ListView1, m_context.CustPrinter1().Printers());
}

void Tfrmlong::Button1Click()
{
    // The test page uses the length from Tickets::pageLengthLines, not the value typed in Edit1.
    const Tickets::SendResult result
        = Tickets::printOnEach(m_context.CustPrinter1(), PrinterList::ticked(*ListView1), Tickets::pageLengthLines());
    // Only a failed print is reported.
    if (!result.printed)
        m_prompter.warning(Hint, result.message);
}

void Tfrmlong::BitBtn1Click()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        m_prompter.warning(Hint, u"请您输入测试纸最后一行打印的数字！"_s);
        Edit1->setFocus();
        return;
    }
    bool ok = false;
    // Text such as "-" or "1a" fails here and gets the integer error instead of being saved.
    const int lines = text.toInt(&ok);
    if (!ok) {
        m_prompter.error(u"Lunet餐饮管理专家"_s, u"'"_s + text + u"' is not a valid integer value"_s);
        Edit1->setFocus();
        return;
    }
    // Below 1 reads as the default length; only a length beyond the limit is refused.
    if (lines > Tickets::MaxLinesPerJob) {
        m_prompter.ask(
            CommonMessages::numberOutOfRange(u"纸张长度"_s, false, QString::number(Tickets::MaxLinesPerJob + 1)));
        Edit1->setFocus();
        // Selecting the text lets the next entry replace it.
        Edit1->selectAll();
        return;
    }
    // If the write fails, the dialog stays open and nothing is reported as saved.
    if (!runGuarded(m_prompter, [&] { m_context.IniIo1().WriteInteger(Tavro::Section, Tavro::LCount, lines); }))
        return;
    m_prompter.information(Hint, u"纸张长度成功保存！"_s);
    accept();
}
