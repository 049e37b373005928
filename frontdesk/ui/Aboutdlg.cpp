/*
 * Shows an About dialog: a bold title, a form of caption and value label rows, and one default
 * button that accepts the dialog. The dialog is created once through instance() and reused while
 * it exists; the parent passed on the first call is the one it keeps.
 */
#include "Aboutdlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAboutdlg &TAboutdlg::instance(QWidget *parent)
{
    // QPointer resets itself to null when the dialog is destroyed, for example along with its
    // parent, so the next call builds a new one; while it lives, later parent arguments are
    // ignored.
    static QPointer<TAboutdlg> box;
    if (!box)
        box = new TAboutdlg(parent);
    return *box;
}

TAboutdlg::TAboutdlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"Aboutdlg"_s);
    setWindowTitle(u"关于"_s);
    auto *title = new QLabel(u"Lunet餐饮管理专家"_s, this);
    title->setObjectName(u"TitleLabel"_s);
    title->setStyleSheet(u"font-size: 18px; font-weight: bold;"_s);
    auto *form = new QFormLayout;
    const std::pair<QString, QString> rows[] = {
        {u"联系电话："_s, u"400-000-0000"_s},
        {u"OICQ 号："_s, u"100000"_s},
        {u"联系邮箱："_s, u"support@lunet.example"_s},
        {u"官方网站："_s, u"https://lunet.example"_s},
        {u"出品公司："_s, u"Lunet软件"_s},
        {u"传真号码："_s, u"400-000-0001"_s},
    };
    for (const auto &[caption, value] : rows)
        form->addRow(caption, new QLabel(value, this));
    BitBtn1 = new QPushButton(u"退 出"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}
