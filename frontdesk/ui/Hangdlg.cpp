/*
 * Builds the checkout's credit window. It shows the bill from the checkout's draft in read-only
 * boxes, fills a customer list through Credit queries, narrows that list as the filter box
 * changes, and mirrors the current row in a side panel. Every read of the list goes through
 * load(). load() keeps its statement in m_query, so closing a Tcustomerdlg opened from here
 * re-reads the same list. It also ties row changes to showCurrent. Charging asks Tpayfordlg for
 * the request and runs Credit::charge. Only a charge without a refusal is handed back through
 * creditDone before the window closes. m_draft is a copy taken at construction, so the boxes show
 * the bill as it stood when the window opened.
 */
#include "Hangdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Customerdlg.h"
#include "DishPicking.h"
#include "Payfordlg.h"
#include "Placement.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Read-only box for one fact of the bill in the top row.
QLineEdit *infoBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMinimumWidth(110);
    return e;
}

// Bold value label in the side panel, filled by showCurrent from the current grid row.
QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(90);
    return l;
}

// With autoDefault off, Enter typed in a line edit does not press this button, so Enter in the
// filter cannot start a charge.
QPushButton *commandButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    b->setMinimumWidth(130);
    return b;
}

} // namespace

// Parented to the checkout dialog, so the window stays over it. With WA_DeleteOnClose, every
// close, whether a charge or a cancel, also deletes the window.
Thangdlg::Thangdlg(AppContext &context, Tpayfordlg &checkout)
    : QDialog(&checkout, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_context(context), m_checkout(checkout), m_draft(checkout.creditDraft())
{
    setObjectName(u"hangdlg"_s);
    setWindowTitle(u"挂帐"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(600, 470);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    auto *info = new QGroupBox(u"挂帐信息"_s, this);
    info->setObjectName(u"GroupBox1"_s);
    auto *infoGrid = new QHBoxLayout(info);
    infoGrid->setContentsMargins(8, 4, 8, 6);
    Edit2 = infoBox(info, u"Edit2"_s);
    Edit4 = infoBox(info, u"Edit4"_s);
    Edit3 = infoBox(info, u"Edit3"_s);
    Edit4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each caption label is followed by its box in one row. Only the boxes get stretch factor 1.
    const std::pair<const char16_t *, QLineEdit *> boxes[]
        = {{u"消费单号", Edit2}, {u"挂帐金额", Edit4}, {u"挂帐日期", Edit3}};
    for (const auto &[caption, box] : boxes) {
        infoGrid->addWidget(new QLabel(QString::fromUtf16(caption), info));
        infoGrid->addWidget(box, 1);
    }
    layout->addWidget(info);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"输入过滤条件"_s, this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    filter->addWidget(Edit1, 1);
    layout->addLayout(filter);

    auto *middle = new QHBoxLayout;
    m_model = new RecordListModel({GridColumn(u"顾客名"_s, u"顾客名"_s, 80), GridColumn(u"性别"_s, u"性别"_s, 50),
                                   GridColumn(u"联系电话"_s, u"联系电话"_s, 100),
                                   GridColumn(u"类型"_s, u"客户类型"_s, 120)},
                                  this);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, this);
    DBGrid1->setRecordModel(m_model);
    middle->addWidget(DBGrid1, 1);

    auto *side = new QVBoxLayout;
    auto *basic = new QGroupBox(u"顾客基本信息"_s, this);
    basic->setObjectName(u"GroupBox2"_s);
    auto *basicGrid = new QGridLayout(basic);
    basicGrid->setContentsMargins(8, 4, 8, 6);
    basicGrid->setVerticalSpacing(8);
    CustomerName = valueLabel(basic, u"CustomerName"_s);
    CustomerSex = valueLabel(basic, u"CustomerSex"_s);
    CustomerPhone = valueLabel(basic, u"CustomerPhone"_s);
    CustomerType = valueLabel(basic, u"CustomerType"_s);
    const std::pair<const char16_t *, QLabel *> fields[] = {{u"顾 客 名:", CustomerName},
                                                            {u"性    别:", CustomerSex},
                                                            {u"联系电话:", CustomerPhone},
                                                            {u"客户类型:", CustomerType}};
    int row = 0;
    for (const auto &[caption, label] : fields) {
        basicGrid->addWidget(new QLabel(QString::fromUtf16(caption), basic), row, 0);
        basicGrid->addWidget(label, row++, 1);
    }
    basicGrid->setColumnStretch(1, 1);
    side->addWidget(basic);
    SpeedButton1 = commandButton(this, u"SpeedButton1"_s, u"挂  帐[F2]"_s);
    SpeedButton2 = commandButton(this, u"SpeedButton2"_s, u"添加顾客信息[F3]"_s);
    SpeedButton3 = commandButton(this, u"SpeedButton3"_s, u"取  消[F4]"_s);
    for (QPushButton *b : {SpeedButton1, SpeedButton2, SpeedButton3})
        side->addWidget(b);
    side->addStretch();
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    connect(SpeedButton1, &QPushButton::clicked, this, &Thangdlg::Action1Execute);
    connect(SpeedButton2, &QPushButton::clicked, this, &Thangdlg::Action2Execute);
    connect(SpeedButton3, &QPushButton::clicked, this, &Thangdlg::Action3Execute);
    // Double-clicking a row charges it, the same as F2.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Action1Execute(); });
    connect(Edit1, &QLineEdit::textChanged, this, &Thangdlg::Edit1Change);
    // F2 to F4 run the same three commands as the buttons, matching their captions.
    m_keys = new WindowKeys(this);
    m_keys->add(Qt::Key_F2, [this] { Action1Execute(); });
    m_keys->add(Qt::Key_F3, [this] { Action2Execute(); });
    m_keys->add(Qt::Key_F4, [this] { Action3Execute(); });

    // FormCreate runs once, during construction, before the window is shown. With once set,
    // FormShow runs only on the first show.
    FormCreate();
    onShow(*this, [this] { FormShow(); }, {.once = true});
}

Thangdlg::~Thangdlg() = default;

void Thangdlg::FormCreate()
{
    // Only a list that loaded and came back empty prompts. A failed load skips the prompt.
    if (load(Credit::customers(m_draft.memberNo)) && DBGrid1->rowCount() == 0)
        m_context.prompter().ask(Credit::noCustomerMessage());
}

void Thangdlg::FormShow()
{
    // Emptying the box lists nothing new: the member's list stays as it opened.
    m_filling = true;
    Edit1->clear();
    m_filling = false;
    Edit1->setReadOnly(false);
    Edit1->setFocus();
    Edit2->setText(m_draft.billNo);
    Edit3->setText(m_context.services().clock.now().date().toString(u"yyyy-MM-dd"_s));
    Edit4->setText(m_draft.amount);
}

bool Thangdlg::load(const Credit::Query &query)
{
    // The statement is stored before it runs, even if the run fails, so a later reload repeats it.
    m_query = query;
    const bool loaded
        = runGuarded(m_context.prompter(), [&] { m_model->load(m_context.ADOConnection1(), query.sql, query.values); });
    DBGrid1->applyColumns();
    // load() runs again for every filter change and reload. Qt::UniqueConnection keeps showCurrent
    // from being connected more than once to the same selection model.
    if (DBGrid1->selectionModel())
        connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Thangdlg::showCurrent,
                Qt::UniqueConnection);
    // Selecting the first row gives the side panel a customer to show. With no rows, current()
    // returns empty text and the labels are cleared.
    if (DBGrid1->rowCount() > 0)
        DBGrid1->moveTo(0);
    showCurrent();
    return loaded;
}

QString Thangdlg::current(const QString &field) const
{
    const int row = DBGrid1->currentRow();
    // No current row gives an empty string. Values are trimmed before they are shown or used as
    // the customer number.
    return row < 0 ? QString() : m_model->value(row, field).toString().trimmed();
}

void Thangdlg::showCurrent()
{
    CustomerName->setText(current(u"顾客名"_s));
    CustomerSex->setText(current(u"性别"_s));
    CustomerPhone->setText(current(u"联系电话"_s));
    CustomerType->setText(current(u"类型"_s));
}

void Thangdlg::Edit1Change(const QString &text)
{
    if (m_filling)
        return;
    Prompter &prompter = m_context.prompter();
    // The query is built under the guard. If building throws, the optional is empty and nothing is
    // reloaded.
    const auto query = runGuardedFor(prompter, [&] { return Credit::customersMatching(text); });
    if (!query || !load(*query))
        return;
    // Only non-blank text with no match raises the prompt. A blank filter that finds nothing stays
    // silent.
    if (DBGrid1->rowCount() == 0 && !text.trimmed().isEmpty()) {
        prompter.ask(Credit::nothingFoundMessage());
        // Emptied, the box lists every customer again.
        Edit1->clear();
        Edit1->setReadOnly(false);
        Edit1->setFocus();
    }
}

void Thangdlg::Action1Execute()
{
    Prompter &prompter = m_context.prompter();
    // Needs both a non-empty list and a current row before asking anything.
    if (DBGrid1->rowCount() == 0 || DBGrid1->currentRow() < 0) {
        prompter.ask(Credit::addCustomerFirstMessage());
        return;
    }
    // Any answer other than Yes leaves everything as it was.
    if (prompter.ask(Credit::question(current(u"顾客名"_s))) != Prompter::Yes)
        return;
    // CustomerNo is set here, before the request is built, and keeps this value even if the charge
    // below fails or is refused.
    CustomerNo = current(u"顾客编号"_s);
    Credit::Request request;
    if (!runGuarded(prompter, [&] { request = m_checkout.creditRequest(CustomerNo); }))
        return;
    const auto charged = runGuardedFor(prompter, [&] {
        return Credit::charge(m_context.ADOConnection1(), m_context.IniIo1(), request,
                              m_context.services().clock.now());
    });
    // A failed call or a refusal shown to the cashier keeps the window open, so another customer
    // can be picked.
    if (!charged || showRefusal(prompter, charged->refusal))
        return;
    // The checkout gets the outcome before close() runs, and close() also deletes the window.
    m_checkout.creditDone(*charged);
    close();
}

void Thangdlg::Action2Execute()
{
    // A child of this window that deletes itself on close. exec() blocks until the entry closes,
    // and its onClose callback runs first.
    auto *entry = new Tcustomerdlg(m_context, this);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    entry->Opener = u"挂帐"_s;
    // Closed, the entry has the list read again with the statement it had.
    entry->onClose = [this](const QString &opener) {
        // Only an entry opened from here, with Opener 挂帐, reloads the list.
        if (opener == u"挂帐"_s)
            load(m_query);
    };
    entry->exec();
}

void Thangdlg::Action3Execute()
{
    // Cancels: nothing is handed to the checkout.
    close();
}
