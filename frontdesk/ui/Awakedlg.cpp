/*
 * Edits the front desk's reminder settings on four tab pages and moves them to and from
 * ReminderSettings. The helpers in the anonymous namespace build the check boxes, number entries,
 * tab pages and one-line caption rows. FormShow reads the stored settings through IniIo1 each time
 * the window is shown. BitBtn1Click saves only the tab that is showing, then shows either a
 * refusal, pointing at the entry concerned, or a confirmation, and the window stays open.
 * graceChoices holds the six grace buttons in the order of their stored index, so FormShow and
 * graceIndex convert between a button and the stored number by position alone.
 */
#include "Awakedlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"
#include "ReminderSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Titles of the information boxes that confirm a save.
const QString Hint = u"提示"_s;
const QString Success = u"成功"_s;

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit *numberEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(90);
    // The key filter only limits which keys reach the entry. The text is still parsed by
    // ReminderSettings on save, which can refuse it.
    NumberKeyFilter::install(e, NumberKeyOptions{.fraction = true});
    return e;
}

// A tab page laid out top down, with room below its controls.
QWidget *page(QTabWidget *tabs, const QString &name, const QString &caption, const QList<QWidget *> &rows)
{
    auto *p = new QWidget(tabs);
    p->setObjectName(name);
    auto *layout = new QVBoxLayout(p);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(12);
    for (QWidget *row : rows) {
        // Rows built with another parent are moved into the page here, before they join its
        // layout.
        row->setParent(p);
        layout->addWidget(row);
    }
    layout->addStretch();
    tabs->addTab(p, caption);
    return p;
}

// A caption, a number entry and a closing word on one line.
QWidget *entryRow(const QString &before, QLineEdit *entry, const QString &after)
{
    // Created without a parent; page reparents it into its tab.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(before, row));
    entry->setParent(row);
    layout->addWidget(entry);
    layout->addWidget(new QLabel(after, row));
    layout->addStretch();
    return row;
}

} // namespace

Tawakedlg::Tawakedlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"awakedlg"_s);
    setWindowTitle(u"提示设置"_s);
    // The dialog deletes itself when closed, so a caller must not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);

    CheckBox1 = checkBox(this, u"CheckBox1"_s, u"启动预定到期提示功能"_s);
    GroupBox1 = new QGroupBox(u"提示时间设置"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *graceGrid = new QGridLayout(GroupBox1);
    graceGrid->setHorizontalSpacing(24);
    const QStringList captions = {u"准点提示"_s,         u"到期5分钟后提示"_s,  u"到期10分钟后提示"_s,
                                  u"到期15分钟后提示"_s, u"到期20分钟后提示"_s, u"到期30分钟后提示"_s};
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], GroupBox1);
        b->setObjectName(u"RadioButton"_s + QString::number(i + 1));
        graceChoices.append(b);
        // Fills three rows and two columns down each column: index 4, 到期20分钟后提示, sits at row 4 % 3
        // = 1, column 4 / 3 = 1.
        graceGrid->addWidget(b, i % 3, i / 3);
    }
    graceChoices.front()->setChecked(true);
    page(PageControl1, u"TabSheet1"_s, u"预定提示"_s, {CheckBox1, GroupBox1});

    CheckBox2 = checkBox(this, u"CheckBox2"_s, u"软件启动时自动报警"_s);
    Edit2 = numberEdit(this, u"Edit2"_s);
    page(PageControl1, u"TabSheet2"_s, u"库存报警"_s, {CheckBox2, entryRow(u"当库存量低于"_s, Edit2, u"提醒"_s)});

    Edit1 = numberEdit(this, u"Edit1"_s);
    CheckBox3 = checkBox(this, u"CheckBox3"_s, u"软件启动时自动提示"_s);
    page(PageControl1, u"TabSheet3"_s, u"会员生日提醒"_s, {entryRow(u"提前"_s, Edit1, u"天提醒"_s), CheckBox3});

    CheckBox4 = checkBox(this, u"CheckBox4"_s, u"软件启动时自动提示"_s);
    page(PageControl1, u"TabSheet4"_s, u"顾客升级提醒"_s, {CheckBox4});
    PageControl1->setCurrentIndex(0);

    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"确定"_s, BitBtn2, u"退出"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    // The window takes the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(CheckBox1, &QCheckBox::clicked, this, &Tawakedlg::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tawakedlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow runs on every show, so the controls always show what is stored at that moment.
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

void Tawakedlg::FormShow()
{
    ReminderSettings s;
    // If reading fails, the controls keep their constructor defaults.
    if (!runGuarded(m_prompter, [&] { s = ReminderSettings::read(m_context.IniIo1()); }))
        return;
    CheckBox1->setChecked(s.reservationOn);
    // enableGrace resets the choice to the first button, so the stored index has to be applied
    // after it. It is applied only when the reminder is on and the index lies in 0..5; otherwise
    // 准点提示 stays checked.
    enableGrace(s.reservationOn);
    if (s.reservationOn && s.graceIndex >= 0 && s.graceIndex < graceChoices.size())
        graceChoices[s.graceIndex]->setChecked(true);
    CheckBox3->setChecked(s.birthdayOn);
    Edit1->setText(QString::number(s.daysAhead));
    CheckBox2->setChecked(s.stockOn);
    Edit2->setText(QString::number(s.stockCount));
    CheckBox4->setChecked(s.upgradeOn);
}

// Unchecking and checking CheckBox1 again discards the earlier pick, because the first choice is
// checked again here.
void Tawakedlg::enableGrace(bool on)
{
    for (QRadioButton *b : graceChoices)
        b->setEnabled(on);
    graceChoices.front()->setChecked(true);
}

int Tawakedlg::graceIndex() const
{
    for (int i = 0; i < graceChoices.size(); ++i)
        if (graceChoices[i]->isChecked())
            return i;
    // With nothing checked, index 0 is stored.
    return 0;
}

void Tawakedlg::CheckBox1Click()
{
    enableGrace(CheckBox1->isChecked());
}

void Tawakedlg::BitBtn1Click()
{
    using Field = ReminderSettings::Field;
    // Maps a refused field to the entry that should show the refusal; other fields map to no
    // widget.
    const auto entryFor = [this](Field f) -> QWidget * {
        return f == Field::StockCount ? Edit2 : f == Field::DaysAhead ? Edit1 : nullptr;
    };
    // The tab order follows the page calls in the constructor: 0 reservation, 1 stock, 2 birthday,
    // and any other index upgrade.
    const int tab = PageControl1->currentIndex();
    std::optional<ReminderSettings::Refusal> refused;
    // Only the stock and birthday saves parse text, so only they can return a refusal.
    const bool saved = runGuarded(m_prompter, [&] {
        TIniIo &ini = m_context.IniIo1();
        switch (tab) {
        case 0:
            ReminderSettings::saveReservation(ini, CheckBox1->isChecked(), graceIndex());
            break;
        case 1:
            refused = ReminderSettings::saveStock(ini, CheckBox2->isChecked(), Edit2->text());
            break;
        case 2:
            refused = ReminderSettings::saveBirthday(ini, CheckBox3->isChecked(), Edit1->text());
            break;
        default:
            ReminderSettings::saveUpgrade(ini, CheckBox4->isChecked());
            break;
        }
    });
    // A failed save or a refusal skips the confirmation.
    if (!saved || showRefusal(m_prompter, refused, entryFor))
        return;
    switch (tab) {
    case 0:
        // The reservation tab reports whether the reminder is now on or off rather than a plain
        // save.
        m_prompter.information(Hint, CheckBox1->isChecked() ? u"提醒设置已经开启！"_s : u"提醒设置已经关闭！"_s);
        break;
    case 1:
        m_prompter.information(Success, u"库存预警设置已经保存！"_s);
        break;
    case 2:
        m_prompter.information(Success, u"生日提醒设置已经保存！"_s);
        break;
    default:
        m_prompter.information(Success, u"顾客升级提醒设置经保存！"_s);
        break;
    }
}
