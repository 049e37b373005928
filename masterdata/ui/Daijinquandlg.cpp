/*
 * Lets the user tick which dish categories vouchers may pay for. The constructor fills a checkable
 * list from VoucherRights, with one row per category, ticked when that category is allowed. 保存
 * writes the texts of the ticked rows back through VoucherRights::replace. 重置 only unticks rows in
 * the window; nothing is stored until 保存. After each save attempt the lists held in Services are
 * told to forget, and the saved message appears only when the write succeeded.
 */
#include "Daijinquandlg.h"

#include "CommandGuard.h"
#include "Errors.h"
#include "Services.h"
#include "VoucherRights.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tdaijinquandlg::Tdaijinquandlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"daijinquandlg"_s);
    setWindowTitle(u"代金券使用设置"_s);
    setModal(true);

    GroupBox1 = new QGroupBox(u"选择允许使用代金券消费的菜品类型"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    CheckListBox1 = new QListWidget(GroupBox1);
    CheckListBox1->setObjectName(u"CheckListBox1"_s);
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addWidget(CheckListBox1);

    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    BitBtn2 = button(u"BitBtn2"_s, u"重置"_s);
    BitBtn4 = button(u"BitBtn4"_s, u"保存"_s);
    BitBtn5 = button(u"BitBtn5"_s, u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn5);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(340, 400);

    connect(BitBtn2, &QPushButton::clicked, this, &Tdaijinquandlg::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tdaijinquandlg::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);

    // items() is read in full before any row is added, so a failed read leaves the list empty
    // instead of half filled.
    runGuarded(m_services.prompter, [this] {
        for (const VoucherRights::Item &item : VoucherRights(m_services.ADOConnection1).items()) {
            auto *it = new QListWidgetItem(item.category, CheckListBox1);
            // ItemIsUserCheckable is what lets the user toggle each row's box; setCheckState alone
            // only shows it.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            it->setCheckState(item.allowed ? Qt::Checked : Qt::Unchecked);
        }
    });
}

// Only the window changes here; the stored rights stay as they are until 保存 is pressed.
void Tdaijinquandlg::BitBtn2Click()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

// The category texts themselves are what gets stored. With three rows and the first and third
// ticked, those two names go to replace; with none ticked, an empty list is passed.
void Tdaijinquandlg::BitBtn4Click()
{
    QStringList allowed;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            allowed << CheckListBox1->item(i)->text();
    const bool saved
        = runGuarded(m_services.prompter, [&] { VoucherRights(m_services.ADOConnection1).replace(allowed); });
    // The checkout reads the rights it keeps afresh, whether or not the save went through.
    m_services.lists.forget();
    // The cache was already cleared above, so a failed save still makes the checkout reread; only
    // the message is skipped.
    if (!saved)
        return;
    m_services.prompter.ask(VoucherRights::savedMessage());
}
