/*
 * The checkout window for one table's bill. fill loads the bill into m_bill and copies its
 * CheckoutModel into m_model; from then on the widgets are a view of m_model: edits, ticks and
 * mode choices call its setters, and showModel writes every figure back while m_showing stops
 * those writes from feeding the setters again. A member looked up by number or card applies its
 * rate to the model. Paying (Action3Execute) or putting the bill on credit (creditDone) books it,
 * keeps the booked receipt data in m_charged and freezes the window through showCharged;
 * SpeedButtonFlag swaps the unpaid buttons for the final receipt. The window deletes itself on
 * close, and the global `payfordlg` points at it while it exists.
 */
#include "Payfordlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "DishPicking.h"
#include "Errors.h"
#include "Hangdlg.h"
#include "IniIo.h"
#include "Members.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "StoredValue.h"
#include "TableBoard.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

// Set by the constructor and cleared by the destructor, and then only if it still points at that
// window.
Tpayfordlg *payfordlg = nullptr;

namespace {

// Returns the pointer it is given, so a widget can be created, named and stored in one expression.
template <typename Widget> Widget *named(Widget *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// Bold value labels; a minimumWidth of zero or less leaves the width to the layout.
QLabel *valueLabel(QWidget *parent, const QString &name, int minimumWidth = 0)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (minimumWidth > 0)
        l->setMinimumWidth(minimumWidth);
    return l;
}

QLineEdit *amountBox(QWidget *parent, const QString &name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(80);
    return e;
}

QPushButton *commandButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter in the boxes moves on or looks a member up; it never presses a button.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    return b;
}

// Sets a box's text only when it differs, so that a box being typed in keeps its cursor.
void setText(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

// Up to 15 significant digits and no trailing zeros: 8.5 shows as "8.5", 10.0 as "10".
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// The board window is the parent, and WA_DeleteOnClose makes close() delete the window, which is
// what clears `payfordlg`.
Tpayfordlg::Tpayfordlg(AppContext &context, Board &main, const QString &tableName)
    : QDialog(main.boardWindow(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_context(context), m_main(main)
{
    payfordlg = this;
    setObjectName(u"payfordlg"_s);
    setWindowTitle(u"买单"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedSize(726, 562);
    m_bill.tableName = tableName;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    buildHeader();
    layout->addWidget(GroupBox1);

    auto *middle = new QHBoxLayout;
    buildLines();
    middle->addWidget(ListView1, 1);
    buildMemberPanel();
    middle->addWidget(GroupBox2);
    layout->addLayout(middle, 1);

    buildBottom(layout);

    Timer1 = named(new QTimer(this), u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tpayfordlg::Timer1Timer);

    wireSignals();
    bindKeys();

    // FormCreate: the time first, since the minimum consumption depends on it.
    Timer1Timer();
    fill();
    // With once set, FormShow runs on the first show only, after the bill is loaded.
    onShow(*this, [this] { FormShow(); }, {.centre = true, .once = true});
}

Tpayfordlg::~Tpayfordlg()
{
    // The connection is to the application object, which outlives this window, so it is cut first
    // and focus changes during the teardown of the children no longer reach the lambda.
    disconnect(m_focusWatch);
    if (payfordlg == this)
        payfordlg = nullptr;
}

void Tpayfordlg::buildHeader()
{
    GroupBox1 = named(new QGroupBox(u"菜单基本信息"_s, this), u"GroupBox1"_s);
    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    BillNoLabel = valueLabel(GroupBox1, u"BillNoLabel"_s, 110);
    TableLabel = valueLabel(GroupBox1, u"TableLabel"_s, 70);
    OrderTimeLabel = valueLabel(GroupBox1, u"OrderTimeLabel"_s, 70);
    TimeLabel = valueLabel(GroupBox1, u"TimeLabel"_s, 70);
    CashierLabel = valueLabel(GroupBox1, u"CashierLabel"_s, 110);
    WaiterLabel = valueLabel(GroupBox1, u"WaiterLabel"_s, 70);
    Label45 = valueLabel(GroupBox1, u"Label45"_s, 70);
    Label49 = valueLabel(GroupBox1, u"Label49"_s, 70);
    Label41 = named(new QLabel(GroupBox1), u"Label41"_s);
    // Hidden, yet it holds the bill's area, which request, creditRequest and receipt data read
    // back from it.
    Label41->hide();
    const std::pair<const char16_t *, QLabel *> fields[]
        = {{u"单    号:", BillNoLabel}, {u"台位名称:", TableLabel},    {u"开单时间:", OrderTimeLabel},
           {u"当前时间：", TimeLabel},  {u"收 银 员：", CashierLabel}, {u"服 务 员：", WaiterLabel},
           {u"最低消费:", Label45},     {u"服 务 费:", Label49}};
    int i = 0;
    for (const auto &[caption, label] : fields) {
        // Four caption and value pairs per row: the sixth field (i = 5) goes to row 1, caption
        // column 2, value column 3.
        const int row = i / 4, column = (i % 4) * 2;
        grid->addWidget(new QLabel(QString::fromUtf16(caption), GroupBox1), row, column);
        grid->addWidget(label, row, column + 1);
        ++i;
    }
    // Only the value columns 1, 3, 5 and 7 take spare width; the captions keep theirs.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
}

// The bill's lines with their discount ticks.
void Tpayfordlg::buildLines()
{
    ListView1 = named(new QTreeWidget(this), u"ListView1"_s);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({u"打折"_s, u"名称"_s, u"单价"_s, u"数量"_s, u"单位"_s, u"合计"_s, u"类型"_s});
    ListView1->header()->setSectionsMovable(false);
    // One width per header label, seven of each.
    const int widths[] = {42, 130, 62, 50, 42, 66, 60};
    for (int c = 0; c < 7; ++c)
        ListView1->setColumnWidth(c, widths[c]);
}

void Tpayfordlg::buildMemberPanel()
{
    GroupBox2 = named(new QGroupBox(u"会员信息"_s, this), u"GroupBox2"_s);
    GroupBox2->setFixedWidth(232);
    auto *grid = new QGridLayout(GroupBox2);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    Edit7 = named(new QLineEdit(GroupBox2), u"Edit7"_s);
    Edit7->setEchoMode(QLineEdit::Password);
    SpeedButton7 = commandButton(GroupBox2, u"SpeedButton7"_s, u"读卡"_s);
    SpeedButton7->setMinimumHeight(0);
    SpeedButton7->setFixedWidth(48);
    SpeedButton6 = commandButton(GroupBox2, u"SpeedButton6"_s, QString());
    SpeedButton6->hide();
    grid->addWidget(new QLabel(u"会员编号"_s, GroupBox2), 0, 0);
    auto *number = new QHBoxLayout;
    number->addWidget(Edit7, 1);
    number->addWidget(SpeedButton7);
    grid->addLayout(number, 0, 1);

    MemberName = valueLabel(GroupBox2, u"MemberName"_s);
    MemberType = valueLabel(GroupBox2, u"MemberType"_s);
    MemberRate = valueLabel(GroupBox2, u"MemberRate"_s);
    MemberPoints = valueLabel(GroupBox2, u"MemberPoints"_s);
    MemberBalance = valueLabel(GroupBox2, u"MemberBalance"_s);
    ReferrerNo = valueLabel(GroupBox2, u"ReferrerNo"_s);
    ReferrerName = valueLabel(GroupBox2, u"ReferrerName"_s);
    ReferrerType = valueLabel(GroupBox2, u"ReferrerType"_s);
    const std::pair<const char16_t *, QLabel *> fields[]
        = {{u"会员姓名：", MemberName},     {u"会员类型：", MemberType},    {u"享受折率：", MemberRate},
           {u"可用积分：", MemberPoints},   {u"卡内余额：", MemberBalance}, {u"推荐人编号：", ReferrerNo},
           {u"推荐人姓名：", ReferrerName}, {u"推荐人类型：", ReferrerType}};
    int row = 1;
    for (const auto &[caption, label] : fields) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), GroupBox2), row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    }
    // Whole points from 0 to 99999999; showModel and lookUpMember clamp the model's 64-bit figure
    // to INT_MAX before setting it.
    dxCurrencyEdit1 = named(new QSpinBox(GroupBox2), u"dxCurrencyEdit1"_s);
    dxCurrencyEdit1->setRange(0, 99999999);
    dxCurrencyEdit1->setSuffix(u"分"_s);
    dxCurrencyEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dxCurrencyEdit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // On a row of its own, so that its long caption leaves the member number its width.
    auto *points = new QHBoxLayout;
    points->addWidget(new QLabel(u"推荐人可获积分："_s, GroupBox2));
    points->addWidget(dxCurrencyEdit1, 1);
    grid->addLayout(points, row, 0, 1, 2);
    // The empty row below the points takes the spare height, keeping the member rows at the top.
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(1, 1);
}

// The amounts, the discount and payment choices, and the command buttons, under the lines.
void Tpayfordlg::buildBottom(QVBoxLayout *layout)
{
    auto *bottom = new QHBoxLayout;
    auto *amounts = named(new QGroupBox(this), u"GroupBox5"_s);
    auto *grid = new QGridLayout(amounts);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    buildAmounts(amounts, grid);
    bottom->addWidget(amounts, 1);
    bottom->addLayout(buildChoices());
    bottom->addLayout(buildButtons());
    layout->addLayout(bottom);
}

void Tpayfordlg::buildAmounts(QWidget *parent, QGridLayout *grid)
{
    Edit2 = amountBox(parent, u"Edit2"_s, true);
    Edit8 = amountBox(parent, u"Edit8"_s, true);
    Edit3 = amountBox(parent, u"Edit3"_s, true);
    Edit10 = amountBox(parent, u"Edit10"_s, true);
    Edit9 = amountBox(parent, u"Edit9"_s, false);
    Edit4 = amountBox(parent, u"Edit4"_s, false);
    Edit6 = amountBox(parent, u"Edit6"_s, true);
    Edit1 = amountBox(parent, u"Edit1"_s, true);
    Edit5 = amountBox(parent, u"Edit5"_s, false);
    // The figure to pay and the change stand out.
    for (QLineEdit *e : {Edit10, Edit4, Edit6}) {
        QFont f = e->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.25);
        e->setFont(f);
    }
    // The left column fills rows 0 to 4 and the right column rows 0 to 3, which leaves row 4 of
    // the right side for the two tick boxes.
    const std::pair<const char16_t *, QLineEdit *> left[] = {{u"消费金额", Edit2},
                                                             {u"最低消费差额", Edit8},
                                                             {u"折后金额", Edit3},
                                                             {u"总计金额", Edit10},
                                                             {u"允许金额", Edit1}};
    const std::pair<const char16_t *, QLineEdit *> right[]
        = {{u"抹零金额", Edit9}, {u"顾客支付", Edit4}, {u"找    零", Edit6}, {u"代 金 券", Edit5}};
    int row = 0;
    for (const auto &[caption, box] : left) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), parent), row, 0);
        grid->addWidget(box, row++, 1);
    }
    row = 0;
    for (const auto &[caption, box] : right) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), parent), row, 2);
        grid->addWidget(box, row++, 3);
    }
    CheckBox1 = named(new QCheckBox(u"使用代金券"_s, parent), u"CheckBox1"_s);
    CheckBox2 = named(new QCheckBox(u"收取服务费"_s, parent), u"CheckBox2"_s);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(CheckBox1);
    ticks->addWidget(CheckBox2);
    ticks->addStretch();
    grid->addLayout(ticks, 4, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

QVBoxLayout *Tpayfordlg::buildChoices()
{
    auto *choices = new QVBoxLayout;
    GroupBox3 = named(new QGroupBox(u"是否打折"_s, this), u"GroupBox3"_s);
    RadioButton4 = named(new QRadioButton(u"全价[F3]"_s, GroupBox3), u"RadioButton4"_s);
    RadioButton3 = named(new QRadioButton(u"打折[F4]"_s, GroupBox3), u"RadioButton3"_s);
    ComboBox1 = named(new QComboBox(GroupBox3), u"ComboBox1"_s);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Rates 9 down to 1; the box is editable with NoInsert, so a typed rate reaches the model
    // through editTextChanged without being added to the list.
    for (int i = 9; i >= 1; --i)
        ComboBox1->addItem(QString::number(i));
    ComboBox1->setMinimumWidth(60);
    auto *mode = new QGridLayout(GroupBox3);
    mode->setContentsMargins(8, 4, 8, 4);
    mode->addWidget(RadioButton4, 0, 0, 1, 3);
    mode->addWidget(RadioButton3, 1, 0, 1, 3);
    mode->addWidget(new QLabel(u"打 折 率"_s, GroupBox3), 2, 0);
    mode->addWidget(ComboBox1, 2, 1);
    mode->addWidget(new QLabel(u"折"_s, GroupBox3), 2, 2);
    choices->addWidget(GroupBox3);

    GroupBox4 = named(new QGroupBox(u"结帐方式"_s, this), u"GroupBox4"_s);
    auto *kinds = new QGridLayout(GroupBox4);
    kinds->setContentsMargins(8, 4, 8, 4);
    RadioButton1 = named(new QRadioButton(u"现    金"_s, GroupBox4), u"RadioButton1"_s);
    RadioButton2 = named(new QRadioButton(u"刷    卡"_s, GroupBox4), u"RadioButton2"_s);
    RadioButton5 = named(new QRadioButton(u"支    票"_s, GroupBox4), u"RadioButton5"_s);
    RadioButton6 = named(new QRadioButton(u"卡内扣除"_s, GroupBox4), u"RadioButton6"_s);
    kinds->addWidget(RadioButton1, 0, 0);
    kinds->addWidget(RadioButton2, 0, 1);
    kinds->addWidget(RadioButton5, 1, 0);
    kinds->addWidget(RadioButton6, 1, 1);
    // Cash is the default kind; paymentKind also falls back to cash when none of the other three
    // is checked.
    RadioButton1->setChecked(true);
    choices->addWidget(GroupBox4);
    choices->addStretch();
    return choices;
}

QVBoxLayout *Tpayfordlg::buildButtons()
{
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    SpeedButton8 = commandButton(this, u"SpeedButton8"_s, u"帐前小票[S]"_s);
    SpeedButton2 = commandButton(this, u"SpeedButton2"_s, u"买    单[M]"_s);
    SpeedButton3 = commandButton(this, u"SpeedButton3"_s, u"挂    帐[H]"_s);
    SpeedButton1 = commandButton(this, u"SpeedButton1"_s, u"结帐小票[P]"_s);
    SpeedButton5 = commandButton(this, u"SpeedButton5"_s, u"退    出[Q]"_s);
    for (QPushButton *b : {SpeedButton8, SpeedButton2, SpeedButton3, SpeedButton1, SpeedButton5}) {
        b->setMinimumWidth(112);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    return buttons;
}

void Tpayfordlg::wireSignals()
{
    // Selecting a mode that was not selected runs its command.
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        // showModel sets these buttons from the model while m_showing is true, so only a choice
        // the cashier makes runs the command.
        if (on && !m_showing)
            Action1Execute();
    });
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_showing)
            Action2Execute();
    });
    connect(SpeedButton8, &QPushButton::clicked, this, &Tpayfordlg::SpeedButton8Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tpayfordlg::Action3Execute);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tpayfordlg::Action4Execute);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tpayfordlg::Action5Execute);
    connect(SpeedButton5, &QPushButton::clicked, this, &Tpayfordlg::Action7Execute);
    connect(SpeedButton7, &QPushButton::clicked, this, &Tpayfordlg::SpeedButton7Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tpayfordlg::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool charged) {
        // After booking, the tick no longer changes the charge; showCharged also disables the box.
        if (m_charged)
            return;
        m_model.setServiceCharged(charged);
        showModel();
    });
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { ListView1Changed(item); });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_showing || m_charged)
            return;
        m_model.setRate(text);
        showModel();
    });
    // Connects a box to a CheckoutModel setter given as a member pointer; each edit goes to the
    // model, and showModel then rewrites every box from the model's figures.
    auto feed = [this](QLineEdit *box, void (CheckoutModel::*set)(const QString &)) {
        connect(box, &QLineEdit::textChanged, this, [this, box, set](const QString &text) {
            // m_showing stops showModel's own setText calls from coming back here, and m_charged
            // stops edits once the bill is booked.
            if (m_showing || m_charged)
                return;
            (m_model.*set)(text);
            showModel();
            // An emptied rounding-off reads "0" again, selected for the next figure.
            if (text.isEmpty() && !box->text().isEmpty())
                box->selectAll();
        });
    };
    feed(Edit9, &CheckoutModel::setRoundingOff);
    feed(Edit5, &CheckoutModel::setVoucherAmount);
    feed(Edit4, &CheckoutModel::setPaid);
    // Enter in the rounding-off or voucher box moves on to the paid amount.
    connect(Edit9, &QLineEdit::returnPressed, this, [this] { CommandGuard::focus(Edit4, true); });
    connect(Edit5, &QLineEdit::returnPressed, this, [this] { CommandGuard::focus(Edit4, true); });
    connect(Edit7, &QLineEdit::returnPressed, this, &Tpayfordlg::lookUpMember);

    NumberKeyFilter::install(Edit4, {true, false});
    NumberKeyFilter::install(Edit9, {true, false});
    NumberKeyFilter::install(Edit5, {false, false});
    NumberKeyFilter::install(ComboBox1->lineEdit(), {true, false});
}

void Tpayfordlg::bindKeys()
{
    // Plain keys, taken before the boxes see them; but a letter typed into the member number (which
    // may hold letters) is part of the number, never a command on the bill.
    m_keys = new WindowKeys(this);
    // Wraps a command so that its key does nothing while the matching button is disabled, for
    // example M after paying, once SpeedButtonFlag(false) has disabled the pay button.
    auto whileEnabled = [](QWidget *w, std::function<void()> run) {
        return [w, run] {
            if (w->isEnabled())
                run();
        };
    };
    // Only while all three hold is a letter key left to the member box; once showCharged makes
    // Edit7 read-only, the letters act as commands again.
    const auto notTypingANumber = [this] { return !(m_typingMember && Edit7->hasFocus() && !Edit7->isReadOnly()); };
    // The number is being typed from the moment the box is entered or changed until it is looked up.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == Edit7)
            m_typingMember = true;
    });
    connect(Edit7, &QLineEdit::textEdited, this, [this] { m_typingMember = true; });
    m_keys->add(Qt::Key_F3, whileEnabled(RadioButton4, [this] { Action1Execute(); }));
    m_keys->add(Qt::Key_F4, whileEnabled(RadioButton3, [this] { Action2Execute(); }));
    m_keys->add(Qt::Key_S, whileEnabled(SpeedButton8, [this] { SpeedButton8Click(); }), notTypingANumber);
    m_keys->add(Qt::Key_M, whileEnabled(SpeedButton2, [this] { Action3Execute(); }), notTypingANumber);
    m_keys->add(Qt::Key_H, whileEnabled(SpeedButton3, [this] { Action4Execute(); }), notTypingANumber);
    m_keys->add(Qt::Key_P, whileEnabled(SpeedButton1, [this] { Action5Execute(); }), notTypingANumber);
    m_keys->add(Qt::Key_Q, whileEnabled(SpeedButton5, [this] { Action7Execute(); }), notTypingANumber);
    // F and N carry no enabled check here; Action8Execute and Action9Execute check their boxes
    // themselves.
    m_keys->add(
        Qt::Key_F, [this] { Action8Execute(); }, notTypingANumber);
    m_keys->add(
        Qt::Key_N, [this] { Action9Execute(); }, notTypingANumber);
}

void Tpayfordlg::fill()
{
    Prompter &prompter = m_context.prompter();
    const QString table = m_bill.tableName;
    const QTime now = QTime::fromString(TimeLabel->text(), u"hh:mm:ss"_s);
    // Builds the voucher list and loads the bill in one guarded step, so either failure leaves
    // m_bill as it was.
    const bool loaded = runGuarded(prompter, [&] {
        Database &db = m_context.ADOConnection1();
        const QStringList vouchers
            = m_context.services().lists.list(u"voucher rights"_s, db, m_context.services().settingsPath(),
                                              [&] { return CheckoutBill::voucherCategories(db); });
        m_bill = CheckoutBill::load(db, m_context.IniIo1(), table, now, &vouchers);
    });
    // A failed load keeps the table name this window was opened for, so the header still shows it.
    if (!loaded)
        m_bill.tableName = table;
    m_model = m_bill.model;
    Label41->setText(m_bill.area);
    BillNoLabel->setText(m_bill.billNo);
    TableLabel->setText(m_bill.tableName);
    OrderTimeLabel->setText(m_bill.orderTime);
    WaiterLabel->setText(m_bill.waiter);
    CashierLabel->setText(m_context.operatorName());
    GuestCount = m_bill.guests;

    // setCheckState on the new rows emits itemChanged; m_showing makes ListView1Changed ignore
    // those signals.
    m_showing = true;
    ListView1->clear();
    const QString listMask = m_main.moneyFormat();
    for (const CheckoutModel::Line &l : m_model.lines()) {
        auto *item = new QTreeWidgetItem(ListView1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setText(1, l.name);
        item->setText(2, l.unitPrice.format(listMask));
        // A quantity that Money::fromDouble cannot represent is shown as a default Money instead.
        item->setText(3, Money::fromDouble(l.quantity).value_or(Money()).format(m_main.quantityFormat()));
        item->setText(4, l.unit);
        item->setText(5, l.amount.format(listMask));
        item->setText(6, l.category);
        for (int c : {2, 3, 5})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_showing = false;
}

// Starts each bill with no member, full-price controls, unpaid buttons and vouchers off, and puts
// the focus on the paid amount.
void Tpayfordlg::FormShow()
{
    OnCredit = false;
    m_member = {};
    Edit7->clear();
    Edit2->setReadOnly(true);
    Edit3->setReadOnly(true);
    Edit6->setReadOnly(true);
    ComboBox1->setEnabled(false);
    SpeedButton6->hide();
    SpeedButtonFlag(true);
    // The service charge is offered only where the settings allow it; off, it is neither shown nor charged.
    CheckBox2->setVisible(m_model.serviceChargeRule().offered);
    CheckBox1->setChecked(false);
    Edit1->setEnabled(false);
    Edit5->setEnabled(false);
    showModel();
    Timer1->start();
    CommandGuard::focus(Edit4, true);
}

void Tpayfordlg::Timer1Timer()
{
    TimeLabel->setText(m_context.services().clock.now().time().toString(u"hh:mm:ss"_s));
}

// Writes the whole model back to the window; m_showing stays set throughout, so the signals that
// these writes emit do not feed the model again.
void Tpayfordlg::showModel()
{
    m_showing = true;
    const CheckoutModel::Figures &f = m_model.figures();
    setText(Edit2, f.fullPriceText);
    setText(Edit3, f.discountedText);
    setText(Edit8, f.shortfallText);
    setText(Edit10, f.totalText);
    setText(Edit6, f.changeText);
    // The allowed amount reads "0" while vouchers are off, whatever the model's figure.
    setText(Edit1, m_model.vouchersUsed() ? f.allowedText : u"0"_s);
    setText(Edit9, m_model.roundingOffText());
    setText(Edit4, m_model.paidText());
    setText(Edit5, m_model.voucherText());
    Label45->setText(f.minimumText);
    Label49->setText(f.serviceChargeText);
    // Compared first so that the combo's text, and its cursor while the cashier types, is left
    // alone when nothing changed.
    if (ComboBox1->currentText() != m_model.rateText())
        ComboBox1->setEditText(m_model.rateText());
    RadioButton4->setChecked(m_model.mode() == CheckoutModel::Mode::FullPrice);
    RadioButton3->setChecked(m_model.mode() == CheckoutModel::Mode::Discount);
    CheckBox1->setChecked(m_model.vouchersUsed());
    CheckBox2->setChecked(m_model.serviceCharged() && m_model.serviceChargeRule().offered);
    const auto &lines = m_model.lines();
    // Walks only the rows present both in the list and in the model, so a size mismatch cannot
    // index past either.
    for (int i = 0; i < ListView1->topLevelItemCount() && i < int(lines.size()); ++i) {
        const Qt::CheckState state = lines[std::size_t(i)].ticked ? Qt::Checked : Qt::Unchecked;
        if (ListView1->topLevelItem(i)->checkState(0) != state)
            ListView1->topLevelItem(i)->setCheckState(0, state);
    }
    // The referrer's points follow the total; the cashier may still change them afterwards.
    if (f.totalText != m_shownTotal) {
        m_shownTotal = f.totalText;
        // Without a referrer the spin box keeps its value; with one, each new total resets the
        // cashier's own figure.
        if (!m_member.referrerNumber.isEmpty())
            dxCurrencyEdit1->setValue(int(std::min<std::int64_t>(f.referrerPoints, INT_MAX)));
    }
    m_showing = false;
}

// Hands a tick or untick to the model; the model may refuse it, and showModel then puts back the
// state the model holds.
void Tpayfordlg::ListView1Changed(QTreeWidgetItem *item)
{
    if (m_showing)
        return;
    if (m_charged) {
        // Once booked, any tick change is undone by showing the booked model.
        showModel(); // the tick as booked
        return;
    }
    const int row = ListView1->indexOfTopLevelItem(item);
    const bool ticked = item->checkState(0) == Qt::Checked;
    // The model refuses lines it cannot discount; the warning names the line by its name column,
    // and showModel then clears the tick.
    if (!m_model.setTicked(row, ticked))
        m_context.ShowMessageKind(CheckoutModel::notDiscountableText(item->text(1)), u"warn"_s);
    showModel();
}

void Tpayfordlg::fullPriceControls()
{
    Edit7->clear();
    ComboBox1->setEnabled(false);
}

void Tpayfordlg::Action1Execute()
{
    // F3 and the radio's toggled signal both lead here, so the enabled check covers both.
    if (!RadioButton4->isEnabled())
        return;
    fullPriceControls();
    m_model.selectFullPrice();
    showModel();
    CommandGuard::focus(Edit4);
}

void Tpayfordlg::Action2Execute()
{
    if (!RadioButton3->isEnabled())
        return;
    // With a member number entered, the rate comes from the member and the rate box stays
    // disabled.
    const bool memberEntered = !Edit7->text().trimmed().isEmpty();
    const bool vouchers = m_model.vouchersUsed();
    m_model.selectDiscount(memberEntered);
    // Vouchers on: turning them off returns to full price, and that is where this ends.
    if (vouchers)
        fullPriceControls();
    else if (!memberEntered)
        ComboBox1->setEnabled(true);
    showModel();
    // The model may have switched vouchers off while selecting the discount, so the voucher boxes
    // follow the model rather than the earlier state.
    Edit1->setEnabled(m_model.vouchersUsed());
    Edit5->setEnabled(m_model.vouchersUsed());
    CommandGuard::focus(Edit4, true);
}

void Tpayfordlg::CheckBox1Click(bool used)
{
    if (m_charged)
        return;
    // Either way the member number is cleared and the rate box disabled before the model changes.
    fullPriceControls();
    m_model.setVouchersUsed(used);
    showModel();
    Edit1->setEnabled(used);
    Edit5->setEnabled(used);
    if (used)
        CommandGuard::focus(Edit5, true);
    else
        CommandGuard::focus(Edit4);
}

void Tpayfordlg::SpeedButton7Click()
{
    if (m_charged)
        return;
    // A failed read only reports the failure; the member box is left unchanged.
    const std::optional<QString> card = Members::readCard();
    if (!card) {
        m_context.prompter().ask(StoredValue::cardFailedMessage());
        return;
    }
    Edit7->setText(*card);
    lookUpMember();
    // Edit7->setFocus sets m_typingMember through the focus watch; the value lookUpMember left is
    // saved and put back, so a card read counts as looked up.
    const bool typing = m_typingMember; // a card number found is not being typed
    Edit7->setFocus();
    m_typingMember = typing;
}

// Finds the member by the trimmed number in Edit7. An unknown number clears the box and goes on
// typing; a known one fills the panel, applies the member's rate and reports it: for example, a
// rate of 8.5 is reported as an 8.5 discount, and a rate of 10 or more as none.
void Tpayfordlg::lookUpMember()
{
    if (m_charged)
        return;
    Prompter &prompter = m_context.prompter();
    const auto found
        = runGuardedFor(prompter, [&] { return Members::find(m_context.ADOConnection1(), Edit7->text().trimmed()); });
    // A database failure leaves everything as it was.
    if (!found)
        return;
    if (!*found) {
        prompter.ask(Prompter::Message::box(Prompter::Icon::Question, u"提示"_s,
                                            u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s));
        Edit7->setFocus();
        Edit7->clear();
        m_typingMember = true;
        return;
    }
    m_typingMember = false;
    const Members::Member &m = **found;
    // The paid amount is cleared because the member's rate can change the total it was typed
    // against.
    m_model.setPaid(QString());
    m_member.number = m.number;
    m_member.name = m.name;
    m_member.type = m.type;
    m_member.referrerNumber = m.referrerNumber;
    m_member.referrerName = m.referrerName;
    m_member.referrerType = m.referrerType;
    MemberName->setText(m.name);
    MemberType->setText(m.type);
    MemberRate->setText(plainNumber(m.rate));
    MemberPoints->setText(QString::number(m.usablePoints));
    MemberBalance->setText(plainNumber(m.balance.toDouble()));
    ReferrerNo->setText(m.referrerNumber);
    ReferrerName->setText(m.referrerName);
    ReferrerType->setText(m.referrerType);
    // The referrer's points count only when the member has a referrer.
    m_model.setReferrerShown(!m.referrerNumber.isEmpty());

    const CheckoutModel::Mode before = m_model.mode();
    const bool vouchers = m_model.vouchersUsed();
    m_model.applyMemberRate(m.rate);
    // The mode's own command ran when the member changed the mode; a discount ends at full price
    // while vouchers were in use.
    if (m.rate >= 10 ? before != CheckoutModel::Mode::FullPrice : vouchers)
        fullPriceControls();
    showModel();
    Edit1->setEnabled(m_model.vouchersUsed());
    Edit5->setEnabled(m_model.vouchersUsed());
    // Set directly, even when the total text is unchanged and showModel left the box alone.
    dxCurrencyEdit1->setValue(int(std::min<std::int64_t>(m_model.figures().referrerPoints, INT_MAX)));
    if (m.rate >= 10)
        prompter.ask(Prompter::Message::info(u"该顾客为“"_s + m.type + u"”，不享受打折待遇！"_s));
    else
        prompter.ask(
            Prompter::Message::info(u"该顾客为“"_s + m.type + u"”，享受"_s + plainNumber(m.rate) + u"折待遇！"_s));
}

void Tpayfordlg::Action8Execute()
{
    if (Edit9->isEnabled() && !Edit9->isReadOnly())
        CommandGuard::focus(Edit9, true);
}

void Tpayfordlg::Action9Execute()
{
    if (Edit7->isEnabled() && !Edit7->isReadOnly())
        CommandGuard::focus(Edit7, true);
}

// true enables the pre-bill receipt, pay and credit and disables the final receipt; false, after
// booking, does the reverse.
void Tpayfordlg::SpeedButtonFlag(bool unpaid)
{
    SpeedButton2->setEnabled(unpaid);
    SpeedButton8->setEnabled(unpaid);
    SpeedButton1->setEnabled(!unpaid);
    SpeedButton3->setEnabled(unpaid);
}

Payment::Kind Tpayfordlg::paymentKind() const
{
    if (RadioButton2->isChecked())
        return Payment::Kind::BankCard;
    if (RadioButton5->isChecked())
        return Payment::Kind::Cheque;
    if (RadioButton6->isChecked())
        return Payment::Kind::StoredValue;
    return Payment::Kind::Cash;
}

// The member number comes from the box rather than m_member, and the referrer points from the spin
// box, so edits made after the lookup are what get paid; the time is the last one the timer
// showed.
Payment::Request Tpayfordlg::request() const
{
    Payment::Request r;
    r.bill = BillStore::BillRef{m_bill.billNo, m_bill.token};
    r.tableName = m_bill.tableName;
    r.area = Label41->text();
    r.cashier = m_context.operatorName();
    r.time = QTime::fromString(TimeLabel->text(), u"hh:mm:ss"_s);
    r.kind = paymentKind();
    r.member = m_member;
    r.member.number = Edit7->text();
    r.member.referrerPoints = dxCurrencyEdit1->value();
    r.model = m_model;
    return r;
}

// Turns a refusal's field into the widget that showRefusal puts the focus on; Field::None gives
// null.
QWidget *Tpayfordlg::widgetOf(Payment::Field field) const
{
    switch (field) {
    case Payment::Field::MemberNumber:
        return Edit7;
    case Payment::Field::Paid:
        return Edit4;
    case Payment::Field::RoundingOff:
        return Edit9;
    case Payment::Field::Rate:
        return ComboBox1;
    case Payment::Field::None:
        break;
    }
    return nullptr;
}

void Tpayfordlg::Action3Execute()
{
    if (!SpeedButton2->isEnabled())
        return;
    Prompter &prompter = m_context.prompter();
    TIniIo &ini = m_context.IniIo1();
    Payment::Request r = request();
    const bool read = runGuarded(prompter, [&] {
        // The shift number is sent only while the shift feature is on; otherwise r.shift keeps its
        // default.
        if (ini.ReadBool(Tavro::Section, Tavro::OpenShift))
            r.shift = ini.ReadString(Tavro::Section, Tavro::BianHao);
    });
    if (!read)
        return;
    const auto paid = runGuardedFor(
        prompter, [&] { return Payment::pay(m_context.ADOConnection1(), ini, r, m_context.services().clock.now()); });
    // Both a failed call and a refusal end here with nothing changed, the refusal having been
    // shown at its widget.
    if (!paid || showRefusal(prompter, paid->refusal, [this](Payment::Field f) { return widgetOf(f); }))
        return;
    const Payment::Outcome &outcome = *paid;

    // The bill as charged: what the final receipt prints, whatever the boxes still open show later.
    Receipt::Data charged = receiptData();
    charged.customerNo = outcome.memberNumber;
    charged.customerName = outcome.memberName;
    charged.customerType = outcome.memberType;
    charged.balance = outcome.balance.value_or(Money());
    m_charged = charged;

    // The table is freed on the board and the peers are told before any message waits on the
    // cashier.
    m_main.showTableState(m_bill.tableName, TableBoard::Free, QString());
    SpeedButtonFlag(false);
    m_main.NotifyPeers();
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox3, ComboBox1, Edit4, Edit6, Edit1, Edit5, CheckBox1})
        w->setEnabled(false);
    // The stored value as it is now, after the deduction.
    if (outcome.balance)
        MemberBalance->setText(plainNumber(outcome.balance->toDouble()));
    showCharged();
    if (outcome.openDrawer)
        m_context.OpenCashDrawer();
    prompter.ask(Payment::doneMessage());
    // Disabled only after the message; its checked button still gives the payment kind for the
    // final receipt.
    GroupBox4->setEnabled(false);
}

void Tpayfordlg::Action4Execute()
{
    if (!SpeedButton3->isEnabled())
        return;
    auto *credit = new Thangdlg(m_context, *this);
    credit->exec();
}

// Reads the current total and member box at the moment it is called.
CreditDraft Tpayfordlg::creditDraft() const
{
    return {m_bill.billNo, m_model.figures().totalText, Edit7->text()};
}

Credit::Request Tpayfordlg::creditRequest(const QString &customerNo) const
{
    Credit::Request r;
    r.bill = BillStore::BillRef{m_bill.billNo, m_bill.token};
    r.tableName = m_bill.tableName;
    r.area = Label41->text();
    r.cashier = m_context.operatorName();
    // Takes the time from the clock, not from the timer's label as request() does.
    r.time = m_context.services().clock.now().time();
    TIniIo &ini = m_context.IniIo1();
    if (ini.ReadBool(Tavro::Section, Tavro::OpenShift))
        r.shift = ini.ReadString(Tavro::Section, Tavro::BianHao);
    r.customerNo = customerNo;
    r.model = m_model;
    return r;
}

void Tpayfordlg::creditDone(const Credit::Outcome &outcome)
{
    m_main.showTableState(m_bill.tableName, TableBoard::Free, QString());
    SpeedButtonFlag(false);
    // Committed: the other workstations hear of it now, not once the cashier closes the message.
    m_main.NotifyPeers();
    // Set before receiptData runs, so the booked receipt is marked as on credit.
    OnCredit = true;
    Edit4->clear();
    Edit6->clear();
    // The bill as charged, with its customer: what the final receipt prints.
    Receipt::Data charged = receiptData();
    charged.customerNo = outcome.customerNo;
    charged.customerName = outcome.customerName;
    charged.customerType = outcome.customerType;
    charged.customerPhone = outcome.customerPhone;
    m_charged = charged;
    showCharged();
    m_context.prompter().ask(Payment::doneMessage());
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox3, ComboBox1, Edit4, Edit6})
        w->setEnabled(false);
}

// Needs m_charged to be set, as Action3Execute and creditDone do before calling it.
void Tpayfordlg::showCharged()
{
    // What was booked is what the window shows from now on: no box can change an amount again.
    m_model = m_charged->model;
    showModel();
    for (QLineEdit *box : {Edit9, Edit4, Edit5, Edit7})
        box->setReadOnly(true);
    dxCurrencyEdit1->setReadOnly(true);
    CheckBox2->setEnabled(false);
    SpeedButton7->setEnabled(false);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // Removing the checkable flag stops the cashier from ticking the booked lines at all;
        // ListView1Changed also restores ticks once the bill is booked.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
}

Receipt::Data Tpayfordlg::receiptData() const
{
    Receipt::Data d;
    d.tableName = m_bill.tableName;
    d.billNo = m_bill.billNo;
    d.waiter = m_bill.waiter;
    d.billDate = m_bill.businessDate;
    d.orderTime = OrderTimeLabel->text();
    d.guests = GuestCount;
    d.model = m_model;
    d.payment = paymentKind();
    d.onCredit = OnCredit;
    return d;
}

// Takes the bill by value and adds to that copy the returned dishes and the category order, so
// m_charged itself is left unchanged; the money and quantity masks come from the board, and a
// failure comes back as a message to show.
void Tpayfordlg::printReceipt(Receipt::Kind kind, Receipt::Data bill)
{
    Prompter &prompter = m_context.prompter();
    Database &db = m_context.ADOConnection1();
    Receipt::Layout layout;
    const bool read = runGuarded(prompter, [&] {
        layout = Receipt::Layout::read(m_context.IniIo1());
        bill.returned = Receipt::returnedDishes(db, bill.billNo);
        bill.categoryOrder = m_context.services().lists.list(
            u"big categories"_s, db, m_context.services().settingsPath(), [&] { return Receipt::categoryOrder(db); });
    });
    if (!read)
        return;
    layout.listMoneyMask = m_main.moneyFormat();
    layout.quantityMask = m_main.quantityFormat();
    if (const auto failure = Receipt::print(kind, bill, layout, db, m_context.CustPrinter1(), m_main.workstationName()))
        prompter.ask(*failure);
}

void Tpayfordlg::SpeedButton8Click()
{
    if (SpeedButton8->isEnabled())
        printReceipt(Receipt::Kind::PreBill, receiptData());
}

void Tpayfordlg::Action5Execute()
{
    // Prints the bill as it was booked, not what the boxes show now.
    if (SpeedButton1->isEnabled() && m_charged)
        printReceipt(Receipt::Kind::Final, *m_charged);
}

void Tpayfordlg::Action7Execute()
{
    if (SpeedButton5->isEnabled())
        close();
}

void Tpayfordlg::keyPressEvent(QKeyEvent *event)
{
    // The window closes by its exit button or its close box only, never by a stray Escape or Enter.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here so that QDialog never sees these keys.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
