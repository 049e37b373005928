/*
 * Edits the font size used for printing on ordinary printers. FormShow loads the stored value from
 * the settings file when the dialog is shown. 保存 parses the entry, writes it back and passes it to
 * the printer object at once. The dialog deletes itself when closed, so it is meant to be created
 * on the heap and shown, not kept.
 */
#include "Sizedlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CustPrinter.h"
#include "DialogParts.h"
#include "IniIo.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"
#include "SettingsKeys.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

Tsizedlg::Tsizedlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"sizedlg"_s);
    setWindowTitle(u"字体大小设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *entryBox = new QGroupBox(u"请在录入框里输入字体大小"_s, this);
    Edit1 = new QLineEdit(entryBox);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMinimumWidth(200);
    NumberKeyFilter::install(Edit1);
    auto *entryRow = new QHBoxLayout(entryBox);
    entryRow->addWidget(Edit1);

    auto *noteBox = new QGroupBox(u"备注"_s, this);
    auto *noteRow = new QHBoxLayout(noteBox);
    noteRow->addWidget(new QLabel(u"设置只对普通打印机选项生效"_s, noteBox));

    auto *buttons = DialogParts::buttonRow(this, BitBtn1, u"保存"_s, BitBtn2, u"退出"_s, true);
    // Keeps 退出 from becoming the button that Enter presses when it has focus.
    BitBtn2->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(entryBox);
    layout->addWidget(noteBox);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tsizedlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

void Tsizedlg::FormShow()
{
    // A failed read is reported by the guard and leaves the entry unchanged.
    runGuarded(m_prompter, [this] { Edit1->setText(m_context.IniIo1().ReadString(Tavro::Section, Tavro::Size)); });
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tsizedlg::BitBtn1Click()
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12. "12.5" or an empty entry fails, and the
    // focus returns to the entry.
    const int size = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        m_prompter.error(u"Lunet餐饮管理专家"_s,
                         u"'"_s + Edit1->text().trimmed() + u"' is not a valid integer value"_s);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // The printer is changed only after the value is stored, so a failed write leaves both as they
    // were.
    if (!runGuarded(m_prompter, [&] { m_context.IniIo1().WriteInteger(Tavro::Section, Tavro::Size, size); }))
        return;
    m_context.CustPrinter1().setPrinterFontSize(size);
    m_prompter.information(u"提示"_s, u"数据保存成功！"_s);
}
