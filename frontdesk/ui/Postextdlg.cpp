/*
 * Edits the three texts printed on receipts: a title line and two closing lines. FormShow loads
 * them from the ini settings into the three line edits. BitBtn1Click writes them back together
 * through ReceiptSettings::Texts and closes the dialog only when that write succeeded.
 */
#include "Postextdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "Placement.h"
#include "Prompter.h"
#include "ReceiptSettings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tpostextdlg::Tpostextdlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"postextdlg"_s);
    setWindowTitle(u"小票标题内容设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *box = new QGroupBox(u"标题内容"_s, this);
    auto *form = new QFormLayout(box);
    // Pointers to the members let the loop create Edit1 to Edit3 in label order, which matches the
    // title, end1, end2 order Texts uses below.
    QLineEdit **edits[] = {&Edit1, &Edit2, &Edit3};
    const QStringList labels = {u"第一行标题"_s, u"结束行标语1"_s, u"结束行标语2"_s};
    for (int i = 0; i < 3; ++i) {
        auto *e = new QLineEdit(box);
        e->setObjectName(u"Edit"_s + QString::number(i + 1));
        e->setMinimumWidth(300);
        form->addRow(labels[i], e);
        *edits[i] = e;
    }

    auto *buttons = DialogParts::buttonRow(this, BitBtn1, u"确定"_s, BitBtn2, u"取消"_s, true);
    // Stops the cancel button from becoming the default when it has focus, so Enter does not
    // cancel.
    BitBtn2->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tpostextdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

void Tpostextdlg::FormShow()
{
    runGuarded(m_prompter, [this] {
        const ReceiptSettings::Texts texts = ReceiptSettings::Texts::read(m_context.IniIo1());
        Edit1->setText(texts.title);
        Edit2->setText(texts.end1);
        Edit3->setText(texts.end2);
    });
    // Focus and selection on the title let typing replace it at once.
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tpostextdlg::BitBtn1Click()
{
    const ReceiptSettings::Texts texts{Edit1->text(), Edit2->text(), Edit3->text()};
    // On a failed write the dialog stays open with the typed texts, and no success message
    // appears.
    if (!runGuarded(m_prompter, [&] { texts.write(m_context.IniIo1()); }))
        return;
    m_prompter.information(u"提示"_s, u"小票票头设置成功！"_s);
    accept();
}
