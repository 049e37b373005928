#include "Maindlg.h"

#include "AddM.h"
#include "BillStore.h"
#include "Bingtaidlg.h"
#include "BoardActions.h"
#include "Changedlg.h"
#include "CommandGuard.h"
#include "Errors.h"
#include "FrontDeskMenus.h"
#include "Infordlg.h"
#include "IniIo.h"
#include "Inicashboxdlg.h"
#include "Login.h"
#include "MListDlg.h"
#include "MenuRegistry.h"
#include "OrderStore.h"
#include "Payfordlg.h"
#include "PeerLink.h"
#include "Placement.h"
#include "Prompter.h"
#include "Reminders.h"
#include "RightCheck.h"
#include "SettingsKeys.h"
#include "Shifts.h"
#include "TableBoardView.h"
#include "Tablenumdlg.h"
#include "UpTypedlg.h"
#include "Warningbirthdlg.h"
#include "Warningstoredlg.h"
#include "Workstation.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Info = Settings::Info;

TMaindlg *Maindlg = nullptr;

TMaindlg::TMaindlg(AppContext &context, QWidget *parent) : QMainWindow(parent), m_context(context)
{
    Maindlg = this;
    setObjectName(u"Maindlg"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1280, 800);
    buildMenus();
    buildBoard();
    openBirthdayReminder = [this] { OpenBirthdayReminder(m_context, this); };
    openLowStockReminder = [this] { OpenStockAlarm(m_context, this); };
    checkCustomerUpgrades = [this](bool reportNone) { CheckCustomerUpgrades(m_context, this, reportNone); };

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TMaindlg::tick);

    StatusOperator = new QLabel(this);
    StatusOperator->setObjectName(u"StatusOperator"_s);
    statusBar()->setObjectName(u"StatusBar1"_s);
    statusBar()->addWidget(StatusOperator, 1);
    statusBar()->addPermanentWidget(new QLabel(u"Lunet餐饮管理专家"_s, this));
    statusBar()->addPermanentWidget(new QLabel(u"技术支持：Lunet软件"_s, this));
    onShow(*this, [this] { FormShow(); }, {.once = true});
}

TMaindlg::~TMaindlg()
{
    // An ordering window still open gives its table back before the board goes.
    const auto orders = findChildren<TMListDlg *>();
    for (TMListDlg *order : orders) {
        order->detachBoard();
        order->close();
    }
    if (m_peers) {
        if (!orders.isEmpty())
            NotifyPeers();
        m_peers->close();
    }
    if (Maindlg == this)
        Maindlg = nullptr;
}

void TMaindlg::buildMenus()
{
    menuBar()->setObjectName(MenuBarName);
    ToolBar1 = addToolBar(u"工具栏"_s);
    ToolBar1->setObjectName(ToolBarName);
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const MenuRegistry menus = programMenus();
    MenuHost &host = *this;
    m_gated = buildMenuBar(menus, *menuBar(), host);
    const std::vector<GatedAction> buttons = buildToolBar(menus, *ToolBar1, host);
    m_gated.insert(m_gated.end(), buttons.begin(), buttons.end());
}

void TMaindlg::buildBoard()
{
    auto *central = new QWidget(this);
    central->setObjectName(u"Central"_s);
    setCentralWidget(central);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(6, 6, 6, 6);

    // The action panel: the nine actions and the workstation box.
    Panel1 = new QWidget(central);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedWidth(170);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    for (const BoardAction &a : boardActions) {
        auto *b = new QPushButton(QString::fromUtf16(a.caption), Panel1);
        b->setObjectName(u"SpeedButton"_s + QString::number(a.number));
        b->setMinimumHeight(44);
        // A button works once its menu entry has a command.
        const auto *entry = findChild<QAction *>(u"Action"_s + QString::number(a.action));
        const bool built = entry && entry->isEnabled();
        b->setEnabled(built);
        if (built)
            connect(b, &QPushButton::clicked, this, [this, n = a.action] { runAction(n); });
        SpeedButton[a.number] = b;
        panel->addWidget(b);
    }
    auto *box = new QGroupBox(Panel1);
    box->setObjectName(u"InfoBox"_s);
    auto *form = new QFormLayout(box);
    DateLabel = new QLabel(box);
    DateLabel->setObjectName(u"DateLabel"_s);
    TimeLabel = new QLabel(box);
    TimeLabel->setObjectName(u"TimeLabel"_s);
    Label8 = new QLabel(box);
    Label8->setObjectName(u"Label8"_s);
    form->addRow(u"今日日期："_s, DateLabel);
    form->addRow(u"当前时间："_s, TimeLabel);
    form->addRow(u"机 器 名："_s, Label8);
    panel->addWidget(box);
    panel->addStretch();
    row->addWidget(Panel1);

    m_board = new TableBoardView(m_context, LargeIcons, QuantityFormat, central);
    row->addWidget(m_board, 1);
    GroupBox1 = m_board;
    static_cast<TableBoardWidgets &>(*this) = *m_board;
    for (const BoardAction &a : boardActions)
        m_board->setPopupItemAvailable(a.number, SpeedButton[a.number]->isEnabled());
    connect(m_board, &TableBoardView::actionRequested, this, [this](int action) {
        if (operationsAllowed())
            runAction(action);
    });
    connect(m_board, &TableBoardView::popupRequested, this, [this](const QPoint &at) {
        // Without the right to run the board, its popup does not open.
        if (operationsAllowed())
            PopupMenu1->popup(at);
    });
    // A popup item clicks its panel button.
    connect(m_board, &TableBoardView::popupItemChosen, this, [this](int button) { SpeedButton[button]->click(); });

    // The board's letter keys.
    auto key = [this](Qt::Key k, const QString &name, std::function<void()> f) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(k));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
        addAction(a);
    };
    key(Qt::Key_A, u"Action10"_s, [this] { m_board->listTables(); });
    key(Qt::Key_C, u"Action11"_s, [this] {
        FilterMenu->popup(Panel1->mapToGlobal(QPoint(
            Panel1->width(), SpeedButton10->mapTo(this, QPoint(0, 0)).y() - Panel1->mapTo(this, QPoint(0, 0)).y())));
    });
    key(Qt::Key_T, u"Action12"_s, [this] { m_board->toggleIconSize(); });
}

bool TMaindlg::operationsAllowed() const
{
    return !Panel1->isHidden();
}

void TMaindlg::applyRights(const QSqlRecord &row)
{
    // A right without a value counts as not granted.
    auto has = [&](const QString &right) {
        const QVariant v = row.value(right);
        return v.isValid() && !v.isNull() && v.toBool();
    };
    // What a right switches off when it is not granted: its menus and items greyed, its tool buttons
    // hidden, as the entries were registered.
    for (const GatedAction &g : m_gated) {
        if (has(g.right))
            continue;
        if (g.hide)
            g.action->setVisible(false);
        else
            g.action->setEnabled(false);
    }
    if (!has(u"运营管理"_s))
        Panel1->hide();
}

void TMaindlg::FormShow()
{
    TIniIo &ini = m_context.IniIo1();
    Prompter &prompter = m_context.services().prompter;
    FirstActivation = true;
    runGuarded(prompter, [&] {
        QuantityFormat = ini.ReadString(Tavro::Section, Tavro::PointCount);
        MoneyFormat = m_context.moneyMask();
    });
    CancelAuthorized.clear();
    CheckoutAuthorized.clear();
    m_board->clearDishGrid();
    MayClose = false;
    LargeIcons = true;
    for (const QString &hidden : {u"N11_原料录入"_s, u"N11_套菜设置"_s, u"N11_设置配菜"_s, u"N11_分隔"_s})
        if (auto *a = findChild<QAction *>(hidden))
            a->setVisible(false);

    QString shop;
    try {
        shop = ini.ReadString(Info::Section, Info::Name);
    } catch (const IniError &) {
        // The unreadable file was reported with the masks above; the title then names no shop.
    }
    m_shopName = shop == u"NULL"_s ? QString() : shop;
    setWindowTitle(m_shopName + u"------"_s + m_context.operatorName());

    RebuildTableBoard();
    // The cashier works on the board; on the toolbar Space could trigger "退出系统".
    ListView1->setFocus();
    StatusOperator->setText(u"操作人员："_s + m_context.operatorName());

    runGuarded(prompter, [&] {
        Role = ini.ReadString(Tavro::Section, Tavro::Port);
        Label8->setText(Workstation::shownName(ini));
        m_peers = std::make_unique<PeerLink>(Role, ini, prompter);
        connect(m_peers.get(), &PeerLink::rebuildRequested, this, &TMaindlg::RebuildTableBoard);
        m_peers->open();
    });
    tick();
    m_clock->start();
    // Without a window manager no activation comes as the window shows, only with the first click:
    // the reminders do not wait for it, or they would cover whatever that click opened.
    QTimer::singleShot(0, this, &TMaindlg::FormActivate);
}

void TMaindlg::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FirstActivation)
        QTimer::singleShot(0, this, &TMaindlg::FormActivate);
}

void TMaindlg::FormActivate()
{
    // Once per showing of the window, whichever comes first of its activation and the turn after its
    // show; never again on a later activation.
    if (!FirstActivation)
        return;
    FirstActivation = false;
    TIniIo &ini = m_context.IniIo1();
    Database &db = m_context.ADOConnection1();
    runGuarded(m_context.prompter(), [&] {
        if (ini.ReadBool(Tavro::Section, Tavro::BirthWarn) && openBirthdayReminder
            && Reminders::hasBirthdayDue(db, m_context.services().clock.today(),
                                         ini.ReadInteger(Tavro::Section, Tavro::WarnDate)))
            openBirthdayReminder();
        if (ini.ReadBool(Tavro::Section, Tavro::Store) && openLowStockReminder && Reminders::hasLowStock(db, ini))
            openLowStockReminder();
        if (ini.ReadBool(Tavro::Section, Tavro::UpType) && checkCustomerUpgrades)
            checkCustomerUpgrades(false);
    });
}

void TMaindlg::tick()
{
    const QDateTime now = m_context.services().clock.now();
    DateLabel->setText(now.date().toString(u"yyyy-MM-dd"_s));
    TimeLabel->setText(now.time().toString(u"hh:mm:ss"_s));
    m_board->tick();
    checkDueReservations();
}

void TMaindlg::runAction(int number)
{
    if (!operationsAllowed())
        return;
    if (auto *a = findChild<QAction *>(u"Action"_s + QString::number(number)); a && a->isEnabled())
        a->trigger();
}

std::optional<TableBoard::Table> TMaindlg::tableFor(int dialogMode, BillStore::Action action)
{
    const QString name = selectedTableName();
    Prompter &prompter = m_context.services().prompter;
    if (name.isEmpty()) {
        auto *ask = new Ttablenumdlg(*this, prompter, this);
        ask->ActionMode = dialogMode;
        ask->show();
        return std::nullopt;
    }
    const auto found
        = runGuardedFor(prompter, [&] { return TableBoard::tableByName(m_context.ADOConnection1(), name); });
    if (!found)
        return std::nullopt;
    const std::optional<TableBoard::Table> &table = *found;
    if (!table) {
        prompter.ask(BillStore::tableGone(name));
        return std::nullopt;
    }
    if (showRefusal(prompter, BillStore::stateRefusal(action, table->state, name)))
        return std::nullopt;
    return table;
}

void TMaindlg::Action1Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(1, BillStore::Action::Open);
    if (!table)
        return;
    Prompter &prompter = m_context.services().prompter;
    const auto opened = runGuardedFor(
        prompter, [&] { return BillStore::openBill(m_context.ADOConnection1(), m_context.Bast1(), table->name); });
    if (!opened)
        return;
    const BillStore::OpenOutcome &outcome = *opened;
    if (showRefusal(prompter, outcome.refusal)) {
        // Another workstation took the table: show what it holds now.
        m_board->listTables();
        return;
    }
    openOrderWindow(table->name, outcome.bill(), outcome.area);
}

void TMaindlg::openOrderWindow(const QString &tableName, const BillStore::BillRef &bill, const QString &area)
{
    CurrentBillNo = bill.number;
    m_board->showTableState(tableName, TableBoard::Occupied, bill.number);
    auto *order = new TMListDlg(m_context, this, this);
    order->Edit3->setText(bill.number);
    order->BillToken = bill.token;
    order->Label36->setText(area);
    CurrentTableName = tableName;
    NotifyPeers();
    order->show();
}

void TMaindlg::Action2Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(2, BillStore::Action::AddReturn);
    if (!table)
        return;
    // Lines added before the order is placed would outlive a bill given back unordered.
    Prompter &prompter = m_context.prompter();
    const auto ordered = runGuardedFor(
        prompter, [&] { return OrderStore::isOrdered(m_context.ADOConnection1(), table->billNo.trimmed()); });
    if (!ordered)
        return;
    if (!*ordered) {
        prompter.ask(OrderStore::notOrderedMessage());
        return;
    }
    auto *window = new TAddM(m_context, *this, table->billNo.trimmed(), this);
    window->exec();
    // The bill's lines changed: the dish grid shows them again.
    ListView1Click();
}

void TMaindlg::Action3Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(3, BillStore::Action::Checkout);
    if (!table)
        return;
    // The right as stored now, or an authorisation got at the F5 before; the cashier presses F5 again
    // after authorising.
    if (!mayRunNow(m_context.services(), m_context.ADOQuery2().value(u"姓名"_s).toString(),
                   OneShotAuthorization::checkout(), CheckoutAuthorized, this))
        return;
    auto *window = new Tpayfordlg(m_context, *this, table->name);
    window->exec();
    CheckoutAuthorized.clear();
}

void TMaindlg::Action6Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(4, BillStore::Action::Change);
    if (!table)
        return;
    // What the window moves is what the table holds now; the move checks it is still so.
    Prompter &prompter = m_context.prompter();
    const auto source
        = runGuardedFor(prompter, [&] { return TableMoves::changeSource(m_context.ADOConnection1(), table->name); });
    if (!source || showRefusal(prompter, source->refusal))
        return;
    auto *window = new Tchangedlg(m_context, *this, source->source);
    window->exec();
}

void TMaindlg::Action13Execute()
{
    if (!operationsAllowed())
        return;
    auto *window = new Tbingtaidlg(m_context, *this);
    window->exec();
}

void TMaindlg::Action7Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(7, BillStore::Action::CancelBill);
    if (!table)
        return;
    // The bill the cashier is asked about; the next guests' bill of the same number is not cancelled.
    Prompter &prompter = m_context.prompter();
    Database &db = m_context.ADOConnection1();
    const auto token = runGuardedFor(prompter, [&] { return BillStore::billToken(db, table->billNo); });
    if (!token)
        return;
    std::optional<BillStore::BillRef> seen;
    if (*token)
        seen = BillStore::BillRef{table->billNo.trimmed(), **token};
    const QString name = table->name;
    // The right as stored now (one revoked since the login no longer cancels), or an authorisation
    // for this F11 got at the one before.
    if (!mayRunNow(m_context.services(), m_context.ADOQuery2().value(u"姓名"_s).toString(),
                   OneShotAuthorization::cancel(), CancelAuthorized, this))
        return;
    const bool yes = prompter.ask(BillStore::cancelQuestion(name)) == Prompter::Yes;
    // Asked once: the authorisation is spent whatever the answer.
    CancelAuthorized.clear();
    if (!yes)
        return;
    const auto cancelled = runGuardedFor(prompter, [&] {
        return BillStore::cancelBill(db, name, seen ? seen : BillStore::BillRef{table->billNo.trimmed()});
    });
    if (!cancelled)
        return;
    const BillStore::CancelOutcome &outcome = *cancelled;
    if (showRefusal(prompter, outcome.refusal)) {
        // Another workstation changed the table: show what it holds now.
        m_board->listTables();
        return;
    }
    m_board->showTableState(name, TableBoard::Free, QString());
    announceChange(prompter, outcome.done);
}

void TMaindlg::Action8Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(6, BillStore::Action::CancelReservation);
    if (!table)
        return;
    Prompter &prompter = m_context.services().prompter;
    if (prompter.ask(BillStore::cancelReservationQuestion(table->name)) != Prompter::Yes)
        return;
    const auto cancelled = runGuardedFor(
        prompter, [&] { return BillStore::cancelReservation(m_context.ADOConnection1(), table->name); });
    if (!cancelled)
        return;
    const BillStore::ReservationOutcome &outcome = *cancelled;
    if (showRefusal(prompter, outcome.refusal)) {
        m_board->listTables();
        return;
    }
    m_board->showTableState(table->name, TableBoard::Free, QString());
    announceChange(prompter, outcome.done);
}

QString TMaindlg::OccupiedTime(const QString &billNo) const
{
    return m_board->OccupiedTime(billNo);
}

void TMaindlg::NotifyPeers()
{
    // Only a server or its clients have peers to tell.
    if (m_peers && (Role == u"SVER"_s || Role == u"CLIENT"_s))
        m_peers->NotifyPeers();
}

AppContext &TMaindlg::context()
{
    return m_context;
}

QWidget &TMaindlg::hostWindow()
{
    return *this;
}

void TMaindlg::rebuildBoard()
{
    RebuildTableBoard();
}

void TMaindlg::shopNameChanged(const QString &name)
{
    m_shopName = name;
    setWindowTitle(Tinfordlg::mainWindowTitle(name, m_context.operatorName()));
}

void TMaindlg::endProgram()
{
    m_endProgram = true;
    close();
}

void TMaindlg::RebuildTableBoard()
{
    // What makes the board read the stored rows again (another workstation's "did", a change of
    // tables or of the whole data) makes the master-data lists kept for the checkout be read again.
    m_context.services().lists.forget();
    m_board->RebuildTableBoard();
}

void TMaindlg::ListView1Change()
{
    m_board->ListView1Change();
}

void TMaindlg::ListView1Click()
{
    m_board->ListView1Click();
}

void TMaindlg::showTableState(const QString &name, const QString &state, const QString &billNo)
{
    m_board->showTableState(name, state, billNo);
}

QString TMaindlg::selectedTableName() const
{
    return m_board->selectedTableName();
}

bool TMaindlg::selectTable(const QString &name)
{
    // The board allows one selection: of tables with the same name, the later one stays selected.
    bool found = false;
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem *item = ListView1->item(i);
        if (item->text() == name) {
            ListView1->setCurrentItem(item);
            item->setSelected(true);
            found = true;
        }
    }
    return found;
}

QAction *TMaindlg::boardAction(const QString &name)
{
    return findChild<QAction *>(name);
}

void TMaindlg::openOrderWindow(const QString &tableName, const QString &billNo, const QString &billToken,
                               const QString &area)
{
    openOrderWindow(tableName, BillStore::BillRef(billNo, billToken), area);
}

void TMaindlg::setFormats(const QString &moneyFormat, const QString &quantityFormat)
{
    MoneyFormat = moneyFormat;
    QuantityFormat = quantityFormat;
}

QString TMaindlg::workstationName() const
{
    return Label8->text();
}

namespace {

// The board's actions that have their windows so far; the others wait for them.
void (TMaindlg::*boardActionRun(int number))()
{
    switch (number) {
    case 1:
        return &TMaindlg::Action1Execute;
    case 2:
        return &TMaindlg::Action2Execute;
    case 3:
        return &TMaindlg::Action3Execute;
    case 4:
        return &TMaindlg::Action4Execute;
    case 5:
        return &TMaindlg::Action5Execute;
    case 6:
        return &TMaindlg::Action6Execute;
    case 7:
        return &TMaindlg::Action7Execute;
    case 8:
        return &TMaindlg::Action8Execute;
    case 13:
        return &TMaindlg::Action13Execute;
    default:
        return nullptr;
    }
}

} // namespace

bool TMaindlg::hasBoardAction(int number)
{
    return boardActionRun(number) != nullptr;
}

void TMaindlg::runBoardAction(int number)
{
    if (const auto run = boardActionRun(number))
        (this->*run)();
}

void TMaindlg::closeForNextOperator()
{
    MayClose = true;
    close();
}

void TMaindlg::closeEvent(QCloseEvent *event)
{
    if (MayClose || m_endProgram) {
        event->accept();
        Q_EMIT closed();
        return;
    }
    Prompter &prompter = m_context.services().prompter;
    bool shiftDone = true;
    try {
        shiftDone = Shifts::mayExit(m_context.ADOConnection1(), m_context.IniIo1());
    } catch (const IniError &) {
        // Unreadable settings never lock the cashier in, as an unreadable database does not.
    }
    if (!shiftDone) {
        prompter.information(u"提示"_s, u"尚未交班或者结款，无法退出！请您交班或结款！"_s);
        event->ignore();
        return;
    }
    // The shift allows leaving: the exit dialog says how, or keeps the window.
    bool ending = false;
    Texitdlg::Effects effects = exitEffects;
    effects.quit = [&ending] { ending = true; };
    Texitdlg dialog(m_context, std::move(effects), this);
    dialog.exec();
    if (!ending) {
        event->ignore();
        return;
    }
    m_endProgram = true;
    event->accept();
    Q_EMIT closed();
}

bool TMaindlg::runFromLogin(TLogin &login)
{
    TIniIo &ini = login.IniIo1();
    Prompter &prompter = login.services().prompter;
    auto main = std::make_unique<TMaindlg>(login.context());
    main->applyRights(login.ADOQuery2());
    const auto goOn = runGuardedFor(prompter, [&] {
        Workstation::updateIdentity(ini, Workstation::localComputerName());
        if (!ini.ReadBool(Tavro::Section, Tavro::OpenShift))
            return true;
        Shifts::Context context{login.ADOConnection1(), login.Bast1(), ini, login.services().clock,
                                login.operatorName()};
        return Shifts::runLoginSteps(context, login.StartCash, [&] {
            Tinicashboxdlg dialog(context, login.StartCash, prompter, &login);
            return dialog.exec() == QDialog::Accepted ? Shifts::StartCash::Entered : Shifts::StartCash::Quit;
        });
    });
    // After a failure the login window is back for another try.
    if (!goOn)
        return true;
    if (!*goOn)
        return false;

    login.hide();
    QEventLoop loop;
    connect(main.get(), &TMaindlg::closed, &loop, &QEventLoop::quit);
    maximise(*main);
    main->show();
    loop.exec();
    const bool handover = main->MayClose && !main->m_endProgram;
    main.reset();
    if (!handover)
        return false;
    // The next operator logs in on a fresh set-up.
    login.Edit1->clear();
    login.show();
    login.FormCreate();
    return true;
}
