/*
 * Edits the shop details kept in the settings file through ShopInfo. FormShow reads them while the
 * window is built and fills the entries. 确定 writes all seven fields back, then emits shopNameSaved
 * with the name and shows the saved message. mainWindowTitle joins a shop name and an operator
 * name into the main window's caption.
 */
#include "Infordlg.h"

#include "Clock.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "Errors.h"
#include "IniIo.h"
#include "Services.h"
#include "ShopInfo.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tinfordlg::Tinfordlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"infordlg"_s);
    setWindowTitle(u"店面信息"_s);
    setModal(true);

    auto line = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    Edit1 = line(u"Edit1"_s);
    Edit2 = line(u"Edit2"_s);
    Edit4 = line(u"Edit4"_s);
    DateTimePicker1 = DateEntry::create(u"DateTimePicker1"_s, this, false, m_services.clock);
    Edit5 = line(u"Edit5"_s);
    Edit6 = line(u"Edit6"_s);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setTabChangesFocus(true);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Each caption gets a full-width colon, and setBuddy ties each label to the field beside it.
    const std::pair<QString, QWidget *> rows[]
        = {{u"店铺名称"_s, Edit1}, {u"法人代表"_s, Edit2}, {u"联系电话"_s, Edit4}, {u"建立时间"_s, DateTimePicker1},
           {u"联系邮箱"_s, Edit5}, {u"联系地址"_s, Edit6}, {u"简介"_s, Memo1}};
    for (const auto &[caption, widget] : rows) {
        auto *label = new QLabel(caption + u'：', this);
        label->setBuddy(widget);
        form->addRow(label, widget);
    }

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"退出"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(420, 380);

    connect(BitBtn1, &QPushButton::clicked, this, &Tinfordlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

QString Tinfordlg::mainWindowTitle(const QString &shopName, const QString &operatorName)
{
    // A shop named A with operator B gives A------B.
    return shopName + u"------"_s + operatorName;
}

// Focus and selection are set again on every showing, after the base handling, so the name is
// ready to be typed over.
void Tinfordlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tinfordlg::FormShow()
{
    // The file is opened for each read and write, so nothing holds it while the window is open.
    const TIniIo ini(m_services.settingsPath());
    ShopInfo info;
    // If reading fails, the fields keep ShopInfo's defaults, except that the established date is
    // set to today.
    runGuarded(
        m_services.prompter, [&] { info = ShopInfo::read(ini, m_services.clock.today()); },
        [&] { info.established = m_services.clock.today(); });
    Edit1->setText(info.name);
    Edit2->setText(info.boss);
    Edit4->setText(info.telephone);
    DateTimePicker1->setDate(info.established);
    Edit5->setText(info.mail);
    Edit6->setText(info.address);
    Memo1->setPlainText(info.description);
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tinfordlg::BitBtn1Click()
{
    // The values go in ShopInfo's member order, which puts the date after mail and address, unlike
    // the order of the form.
    ShopInfo info{Edit1->text(), Edit2->text(),           Edit4->text(),       Edit5->text(),
                  Edit6->text(), DateTimePicker1->date(), Memo1->toPlainText()};
    TIniIo ini(m_services.settingsPath());
    // A failed write stops here: no signal, no message, and focus stays where it was.
    if (!runGuarded(m_services.prompter, [&] { ShopInfo::write(ini, info); }))
        return;
    // The signal carries the name entry's text as it was written, untrimmed.
    Q_EMIT shopNameSaved(Edit1->text());
    m_services.prompter.ask(ShopInfo::savedMessage());
    // Focus moves to 退出, so the next Enter closes the window instead of saving again.
    BitBtn2->setFocus();
}
