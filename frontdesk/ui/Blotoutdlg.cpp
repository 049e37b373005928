/*
 * Edits the checkout rules: a rounding-off limit, the precision masks for money and for
 * quantities, and an optional service charge given either as a fixed amount or as a percentage.
 * FormShow loads the stored CheckoutSettings into the widgets when the window is shown.
 * BitBtn1Click checks every entry, asks for confirmation, then writes the settings, reads them
 * back and hands the re-read masks to the board. Each precision choice maps to
 * CheckoutSettings::Masks only by its position, so the order of the radio buttons in each group
 * must follow the order of Masks.
 */
#include "Blotoutdlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CheckoutSettings.h"
#include "CommandGuard.h"
#include "CommonTexts.h"
#include "Money.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString Hint = u"提示"_s;

QRadioButton *radio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit *numberEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(90);
    // The key filter lets the entry take a decimal point, so "2.5" can be typed, but the limit
    // check in BitBtn1Click still demands a whole number.
    NumberKeyFilter::install(e, NumberKeyOptions{.fraction = true});
    return e;
}

// Three exclusive choices in a captioned row, the first checked.
QGroupBox *choiceBox(QWidget *parent, const QString &caption, const QStringList &names, const QStringList &captions,
                     QList<QRadioButton *> &out)
{
    // Appends to `out` rather than replacing it, so the constructor passes empty lists and then
    // reads entries 0 to 2. `names` and `captions` must have the same length and must not be
    // empty, since the first button is checked through out.front().
    auto *box = new QGroupBox(caption, parent);
    auto *row = new QHBoxLayout(box);
    for (int i = 0; i < names.size(); ++i) {
        out.append(radio(box, names[i], captions[i]));
        row->addWidget(out.back());
    }
    row->addStretch();
    out.front()->setChecked(true);
    return box;
}

// Returns the mask at the checked button's position. With nothing checked it falls back to the
// first mask, which matches the button choiceBox checks by default.
QString maskOf(const QList<QRadioButton *> &choices)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i]->isChecked())
            return CheckoutSettings::Masks[i];
    return CheckoutSettings::Masks.front();
}

void checkMask(const QList<QRadioButton *> &choices, const QString &mask)
{
    // A stored mask that is not in Masks is ignored, which leaves checked whichever button already
    // was; on a fresh window that is the first one.
    const qsizetype i = CheckoutSettings::Masks.indexOf(mask);
    if (i >= 0)
        choices[i]->setChecked(true);
}

} // namespace

Tblotoutdlg::Tblotoutdlg(AppContext &context, QWidget *parent, Board *board)
    : QDialog(parent), m_context(context), m_board(board), m_prompter(context.services().prompter)
{
    setObjectName(u"blotoutdlg"_s);
    setWindowTitle(u"结帐设置"_s);
    // The dialog deletes itself once closed, so callers must not keep its pointer after accept or
    // reject.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *blotBox = new QGroupBox(u"抹零范围"_s, this);
    Edit1 = numberEdit(blotBox, u"Edit1"_s);
    auto *blotRow = new QHBoxLayout(blotBox);
    blotRow->addWidget(new QLabel(u"允许抹去小于"_s, blotBox));
    blotRow->addWidget(Edit1);
    blotRow->addWidget(new QLabel(u"元的零额"_s, blotBox));
    blotRow->addStretch();

    auto *moneyBox = choiceBox(this, u"结帐金额精确值"_s, {u"RadioButton1"_s, u"RadioButton2"_s, u"RadioButton3"_s},
                               {u"精确到元"_s, u"精确到角"_s, u"精确到分"_s}, m_money);
    RadioButton1 = m_money[0];
    RadioButton2 = m_money[1];
    RadioButton3 = m_money[2];
    auto *quantityBox = choiceBox(this, u"菜品数量精确值"_s, {u"RadioButton6"_s, u"RadioButton7"_s, u"RadioButton8"_s},
                                  {u"无小数位"_s, u"一位小数"_s, u"两位小数"_s}, m_quantity);
    RadioButton6 = m_quantity[0];
    RadioButton7 = m_quantity[1];
    RadioButton8 = m_quantity[2];

    auto *serviceBox = new QGroupBox(this);
    CheckBox1 = new QCheckBox(u"启用服务费"_s, serviceBox);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    RadioButton4 = radio(serviceBox, u"RadioButton4"_s, u"指定单桌服务费金额"_s);
    RadioButton5 = radio(serviceBox, u"RadioButton5"_s, u"指定服务费金额比率"_s);
    RadioButton5->setChecked(true);
    Edit2 = numberEdit(serviceBox, u"Edit2"_s);
    Edit3 = numberEdit(serviceBox, u"Edit3"_s);
    auto *serviceGrid = new QGridLayout(serviceBox);
    serviceGrid->addWidget(CheckBox1, 0, 0, 1, 3);
    serviceGrid->addWidget(RadioButton4, 1, 0);
    serviceGrid->addWidget(Edit2, 1, 1);
    serviceGrid->addWidget(new QLabel(u"元"_s, serviceBox), 1, 2);
    serviceGrid->addWidget(RadioButton5, 2, 0);
    serviceGrid->addWidget(Edit3, 2, 1);
    serviceGrid->addWidget(new QLabel(u"%"_s, serviceBox), 2, 2);
    serviceGrid->setColumnStretch(3, 1);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    // Enter in any entry presses 确定, because the other two buttons never become the default
    // button.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"重置"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(u"取消"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn3->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(blotBox);
    layout->addWidget(moneyBox);
    layout->addWidget(quantityBox);
    layout->addWidget(serviceBox);
    layout->addLayout(buttons);

    connect(CheckBox1, &QCheckBox::clicked, this, &Tblotoutdlg::CheckBox1Click);
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { focusEntry(Edit2); });
    connect(RadioButton5, &QRadioButton::clicked, this, [this] { focusEntry(Edit3); });
    connect(BitBtn1, &QPushButton::clicked, this, &Tblotoutdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tblotoutdlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow runs when the window is shown, and the centre option centres the window.
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

void Tblotoutdlg::FormShow()
{
    CheckoutSettings s;
    // If reading the stored settings throws, runGuarded reports it and the widgets keep the
    // defaults set in the constructor.
    if (!runGuarded(m_prompter, [&] { s = CheckoutSettings::read(m_context.IniIo1()); }))
        return;
    // The 'g' format with 15 digits prints the stored limit without trailing zeros, so 5 shows as
    // "5" and 2.5 as "2.5".
    Edit1->setText(QString::number(s.blotout, 'g', 15));
    checkMask(m_money, s.moneyMask);
    checkMask(m_quantity, s.quantityMask);
    CheckBox1->setChecked(s.serviceCharge);
    enableService(s.serviceCharge);
    if (s.serviceCharge) {
        // A charge value that Money cannot hold is shown as an empty Money in the money mask. The
        // entry of the other charge kind is cleared, so only one entry carries a value.
        const QString value = Money::fromDouble(s.chargeValue).value_or(Money()).format(s.moneyMask);
        (s.fixedCharge ? RadioButton4 : RadioButton5)->setChecked(true);
        (s.fixedCharge ? Edit2 : Edit3)->setText(value);
        (s.fixedCharge ? Edit3 : Edit2)->clear();
    }
    focusEntry(Edit1);
}

void Tblotoutdlg::enableService(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Edit2, Edit3, RadioButton4, RadioButton5})
        w->setEnabled(on);
    // Turning the service charge off also empties both charge entries, so enabling it again starts
    // from blank values.
    if (!on) {
        Edit2->clear();
        Edit3->clear();
    }
}

void Tblotoutdlg::focusEntry(QLineEdit *entry)
{
    entry->setFocus();
    entry->selectAll();
}

void Tblotoutdlg::CheckBox1Click()
{
    enableService(CheckBox1->isChecked());
    // Enabling the charge puts the cursor in the fixed-amount entry, ready for typing.
    if (CheckBox1->isChecked())
        focusEntry(Edit2);
}

void Tblotoutdlg::BitBtn2Click()
{
    Edit1->clear();
    Edit1->setFocus();
    RadioButton1->setChecked(true);
    CheckBox1->setChecked(false);
    // setChecked does not emit clicked, so CheckBox1Click is called directly to disable and empty
    // the charge entries. The quantity precision and the charge kind keep their current state.
    CheckBox1Click();
}

bool Tblotoutdlg::refuse(const QString &text, QLineEdit *entry)
{
    // Always returns false, after telling the user why and selecting the entry at fault.
    m_prompter.information(Hint, text);
    focusEntry(entry);
    return false;
}

void Tblotoutdlg::BitBtn1Click()
{
    const QString limit = Edit1->text().trimmed();
    if (limit.isEmpty()) {
        refuse(u"请您输入抹零值的范围！"_s, Edit1);
        return;
    }
    // The limit is kept in whole yuan although the entry takes a point.
    bool whole = false;
    // toInt accepts only whole numbers. "12" gives 12, while "12.5" or "abc" leave `whole` false
    // and end in the error prompt.
    const int blotout = limit.toInt(&whole);
    if (!whole) {
        m_prompter.error(u"Lunet餐饮管理专家"_s, u"'"_s + limit + u"' is not a valid integer value"_s);
        focusEntry(Edit1);
        return;
    }
    if (!CheckoutSettings::allowedAmount(blotout)) {
        m_prompter.ask(CommonMessages::numberOutOfRange(u"抹零范围"_s, true, Money::limitText()));
        focusEntry(Edit1);
        return;
    }
    // A limit of exactly "0" gets a warning that rounding-off is switched off instead of the usual
    // confirmation. Answering no leaves the window open and unchanged.
    const QString question = limit != u"0"_s ? u"您确信抹零范围设置为小于"_s + limit + u"元吗？"_s
                                             : u"范围值设置为零，将不能执行抹零功能，您确信要放弃此功能！"_s;
    if (!m_prompter.yesNo(Prompter::Icon::Question, Hint, question))
        return;

    CheckoutSettings s;
    s.blotout = blotout;
    s.moneyMask = maskOf(m_money);
    s.quantityMask = maskOf(m_quantity);
    s.serviceCharge = CheckBox1->isChecked();
    s.fixedCharge = RadioButton4->isChecked();
    if (s.serviceCharge) {
        // Only the entry of the checked kind is read. For example, with the percentage kind
        // checked and Edit3 holding "10", chargeValue becomes 10.
        QLineEdit *entry = s.fixedCharge ? Edit2 : Edit3;
        const QString value = entry->text().trimmed();
        if (value.isEmpty() || value == u"0"_s) {
            refuse(s.fixedCharge ? u"若启用并指定服务费金额,则服务费金额不能为0或者空值!"_s
                                 : u"若启用并指定服务费比率,则服务费百分比不能为0或者空值,其范围为1-100!"_s,
                   entry);
            return;
        }
        bool number = false;
        // Unlike the limit, the charge may have a fraction, so "2.5" is accepted here.
        s.chargeValue = value.toDouble(&number);
        if (!number) {
            m_prompter.error(u"Lunet餐饮管理专家"_s, u"'"_s + value + u"' is not a valid floating point value"_s);
            focusEntry(entry);
            return;
        }
        if (!CheckoutSettings::allowedAmount(s.chargeValue)) {
            m_prompter.ask(CommonMessages::numberOutOfRange(s.fixedCharge ? u"服务费金额"_s : u"服务费比率"_s, true,
                                                            Money::limitText()));
            focusEntry(entry);
            return;
        }
    }

    const bool saved = runGuarded(m_prompter, [&] {
        TIniIo &ini = m_context.IniIo1();
        s.write(ini);
        // Reading back after the write gives the board the masks exactly as stored, rather than as
        // chosen in the window. Without a board, only the stored settings change.
        const CheckoutSettings stored = CheckoutSettings::read(ini);
        if (m_board)
            m_board->setFormats(stored.moneyMask, stored.quantityMask);
    });
    // If the write or the read-back fails, the window stays open, so the user can retry or cancel.
    if (!saved)
        return;
    m_prompter.information(u"成功"_s, u"设置成功！"_s);
    accept();
}
