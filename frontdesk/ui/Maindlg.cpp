#include "Maindlg.h"

#include "Aboutdlg.h"
#include "BillStore.h"
#include "Tablenumdlg.h"
#include "AddM.h"
#include "Chokitchendlg.h"
#include "Frmlong.h"
#include "Linecontroldlg.h"
#include "MListDlg.h"
#include "RightCheck.h"
#include "OrderStore.h"
#include "Xiadanpossetdlg.h"
#include "Tuidanpasdlg.h"
#include "Admdlg.h"
#include "Autodecdlg.h"
#include "Deportdlg.h"
#include "Infordlg.h"
#include "Dutydlg.h"
#include "Employeedlg.h"
#include "MInputdlg.h"
#include "BoardIcons.h"
#include "Daijinquandlg.h"
#include "M_countdlg.h"
#include "Positiondlg.h"
#include "Tabledlg.h"
#include "MPasdlg.h"
#include "Pausedlg.h"
#include "Errors.h"
#include "IniIo.h"
#include "Login.h"
#include "MBsetdlg.h"
#include "MSsetdlg.h"
#include "PeerLink.h"
#include "Prompter.h"
#include "Reminders.h"
#include "SetDishdlg.h"
#include "Shifts.h"
#include "Skins.h"
#include "Unitesetdlg.h"
#include "Inicashboxdlg.h"
#include "Workstation.h"
#include "SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Info = Settings::Info;
namespace Skin = Settings::Skin;

TMaindlg *Maindlg = nullptr;

namespace {
// "￥1,234.50" and "-￥1,234.50".
QString yuan(const Money &m)
{
    const Money r = m.rounded(2);
    const bool negative = r.units() < 0;
    const QString digits = (negative ? -r : r).format(u"0.00"_s);
    QString whole = digits.section(u'.', 0, 0);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? u"-￥"_s : u"￥"_s) + whole + u'.' + digits.section(u'.', 1, 1);
}

// The board's nine actions: number, key, panel caption, popup caption (empty: none).
struct BoardAction {
    int number; // SpeedButton number
    int action; // Action number
    Qt::Key key;
    const char16_t *caption;
    const char16_t *menuCaption;
};
const BoardAction boardActions[] = {
    {1, 1, Qt::Key_F3, u"开    单[F3]", u"开单"},
    {5, 2, Qt::Key_F4, u"加菜/退菜[F4]", u"加菜"},
    {2, 3, Qt::Key_F5, u"买    单[F5]", u"买单"},
    {6, 6, Qt::Key_F6, u"换    台[F6]", u"换台"},
    {12, 13, Qt::Key_F7, u"并台结算[F7]", u"并台结算"},
    {3, 4, Qt::Key_F8, u"台位预定[F8]", u"台位预定"},
    {4, 5, Qt::Key_F9, u"预定入座[F9]", u"预定入座"},
    {8, 8, Qt::Key_F10, u"预定撤消[F10]", u"预定撤消"},
    {7, 7, Qt::Key_F11, u"退    单[F11]", u"退单"},
};
} // namespace

TMaindlg::TMaindlg(AppContext &context, QWidget *parent) : QMainWindow(parent), m_context(context)
{
    Maindlg = this;
    setObjectName(u"Maindlg"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1280, 800);
    buildMenus();
    buildToolBar();
    buildBoard();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TMaindlg::tick);

    StatusOperator = new QLabel(this);
    StatusOperator->setObjectName(u"StatusOperator"_s);
    statusBar()->setObjectName(u"StatusBar1"_s);
    statusBar()->addWidget(StatusOperator, 1);
    statusBar()->addPermanentWidget(new QLabel(u"Lunet餐饮管理专家"_s, this));
    statusBar()->addPermanentWidget(new QLabel(u"技术支持：Lunet软件"_s, this));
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

QAction *TMaindlg::addItem(QMenu *menu, const QString &objectName, const QString &caption, std::function<void()> handler)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(objectName);
    // An entry whose window is still to come is there, but disabled.
    a->setEnabled(bool(handler));
    if (handler)
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return a;
}

void TMaindlg::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    auto menu = [&](const QString &name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto later = std::function<void()>();

    QMenu *n1 = menu(u"N1"_s, u"系统管理"_s);
    QMenu *skins = n1->addMenu(u"选择皮肤"_s);
    skins->setObjectName(u"N1_选择皮肤"_s);
    addItem(skins, u"Skin_默认皮肤"_s, u"默认皮肤"_s, [this] { chooseSkin(-1); });
    const QStringList skinNames{u"数字国度"_s, u"机械世界"_s, u"镁铝合金"_s, u"金秋时节"_s, u"橡木丛林"_s};
    for (int i = 0; i < skinNames.size(); ++i)
        addItem(skins, u"Skin_"_s + skinNames[i], skinNames[i], [this, i] { chooseSkin(i); });
    addItem(n1, u"N1_管理员设置"_s, u"管理员设置"_s, [this] {
        TAdmdlg dialog(m_context.services(), this);
        dialog.exec();
    });
    addItem(n1, u"N1_店铺信息"_s, u"店铺信息"_s, [this] {
        Tinfordlg dialog(m_context.services(), this);
        connect(&dialog, &Tinfordlg::shopNameSaved, this, [this](const QString &name) {
            m_shopName = name;
            setWindowTitle(Tinfordlg::mainWindowTitle(name, m_context.operatorName()));
        });
        dialog.exec();
    });
    addItem(n1, u"N1_区域设置"_s, u"区域设置"_s,
            [this] { Tpositiondlg(m_context, [this] { RebuildTableBoard(); }, this).exec(); });
    addItem(n1, u"N1_台位设置"_s, u"台位设置"_s,
            [this] { TTabledlg(m_context, [this] { RebuildTableBoard(); }, this).exec(); });
    addItem(n1, u"N1_最低消费设置"_s, u"最低消费设置"_s, [this] { Tm_countdlg(m_context, this).exec(); });
    addItem(n1, u"N1_代金券设置"_s, u"代金券设置"_s, [this] { Tdaijinquandlg(m_context.services(), this).exec(); });
    for (const QString &c : {u"结帐设置"_s, u"提示设置"_s, u"交班设置"_s, u"考勤设置"_s})
        addItem(n1, u"N1_"_s + c, c, later);
    addItem(n1, u"N1_系统配制"_s, u"系统配制"_s, [this] { reconfigure(); });
    addItem(n1, u"N1_系统初始化"_s, u"系统初始化"_s, later);
    n1->addSeparator();
    addItem(n1, u"N1_退出"_s, u"退出"_s, [this] { close(); });

    QMenu *n11 = menu(u"N11"_s, u"菜品管理(&M)"_s);
    addItem(n11, u"N11_菜品大类"_s, u"菜品大类"_s, [this] { TMBsetdlg(m_context.services(), this).exec(); });
    addItem(n11, u"N11_菜品小类"_s, u"菜品小类"_s, [this] { TMSsetdlg(m_context.services(), this).exec(); });
    addItem(n11, u"N11_菜品单位"_s, u"菜品单位"_s, [this] { TUnitesetdlg(m_context.services(), this).exec(); });
    addItem(n11, u"N11_菜品录入"_s, u"菜品录入"_s, [this] {
        TMInputdlg dialog(m_context, this);
        dialog.exec();
    });
    // Kept but never shown: the front desk sells dishes only.
    QAction *separator = n11->addSeparator();
    separator->setObjectName(u"N11_分隔"_s);
    addItem(n11, u"N11_原料录入"_s, u"原料录入"_s, later);
    addItem(n11, u"N11_套菜设置"_s, u"套菜设置"_s, [this] { TSetDishdlg(m_context, this).exec(); });
    addItem(n11, u"N11_设置配菜"_s, u"设置配菜"_s, later);

    QMenu *n14 = menu(u"N14"_s, u"运营管理(&O)"_s);
    for (const BoardAction &a : boardActions) {
        // Only the actions whose windows exist run; the others wait for theirs.
        std::function<void()> run = later;
        switch (a.action) {
        case 1: run = [this] { Action1Execute(); }; break;
        case 2: run = [this] { Action2Execute(); }; break;
        case 7: run = [this] { Action7Execute(); }; break;
        case 8: run = [this] { Action8Execute(); }; break;
        default: break;
        }
        QAction *act = addItem(n14, u"Action"_s + QString::number(a.action), QString::fromUtf16(a.menuCaption), run);
        act->setShortcut(QKeySequence(a.key));
        act->setShortcutContext(Qt::WindowShortcut);
    }
    n14->addSeparator();
    addItem(n14, u"N14_额外支出"_s, u"额外支出"_s, later);
    addItem(n14, u"N31"_s, u"会员充值"_s, later);
    addItem(n14, u"N32"_s, u"积分兑换"_s, later);
    addItem(n14, u"N14_交班"_s, u"交班"_s, later);
    addItem(n14, u"N14_结款"_s, u"结款"_s, later);
    addItem(n14, u"N88"_s, u"打开钱箱"_s, [this] { m_context.OpenCashDrawer(); });
    n14->addSeparator();
    addItem(n14, u"N14_记事本"_s, u"记事本"_s, [this] {
        startProgram({u"gnome-text-editor"_s, u"gedit"_s, u"mousepad"_s, u"kate"_s, u"kwrite"_s, u"xed"_s, u"pluma"_s,
                      u"featherpad"_s, u"leafpad"_s},
                     u"没有找到记事本程序！"_s);
    });
    addItem(n14, u"N14_计算器"_s, u"计算器"_s, [this] {
        startProgram({u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s, u"qalculate-gtk"_s, u"mate-calc"_s, u"xcalc"_s},
                     u"没有找到计算器程序！"_s);
    });

    QMenu *n106 = menu(u"N106"_s, u"库房管理"_s);
    addItem(n106, u"N106_基本设置"_s, u"基本设置"_s, [this] {
        Tdeportdlg dialog(m_context.services(), this);
        dialog.exec();
    });
    addItem(n106, u"N106_库存扣除设置"_s, u"库存扣除设置"_s, [this] {
        Tautodecdlg dialog(m_context.services(), this);
        dialog.exec();
    });
    for (const QString &c : {u"购买入库"_s, u"库存明细"_s, u"存货调拨"_s, u"物品出库"_s, u"库存报警"_s, u"供货商"_s, u"库存消耗"_s})
        addItem(n106, u"N106_"_s + c, c, later);

    QMenu *n17 = menu(u"N17"_s, u"查询统计(&C)"_s);
    for (const QString &c : {u"预定明细"_s, u"开单盘点"_s, u"退菜记录"_s, u"挂帐结算"_s, u"交班明细"_s, u"结款明细"_s,
                             u"支出明细"_s, u"充值明细"_s, u"积分记录"_s, u"积分兑换"_s, u"翻台统计"_s, u"员工业绩"_s,
                             u"会员消费"_s, u"今日营利"_s, u"本月营利"_s, u"历史营利"_s})
        addItem(n17, u"N17_"_s + c, c, later);

    QMenu *n21 = menu(u"N21"_s, u"顾客管理(&E)"_s);
    addItem(n21, u"N48"_s, u"顾客类型设置"_s, later);
    addItem(n21, u"N87"_s, u"顾客积分设置"_s, later);
    for (const QString &c : {u"顾客信息管理"_s, u"顾客回访纪录"_s, u"顾客生日提醒"_s, u"顾客升级提醒"_s})
        addItem(n21, u"N21_"_s + c, c, later);

    QMenu *n2 = menu(u"N2"_s, u"员工管理"_s);
    addItem(n2, u"N2_员工职务"_s, u"员工职务"_s, [this] {
        Tdutydlg dialog(m_context.services(), this);
        dialog.exec();
    });
    addItem(n2, u"N2_员工信息"_s, u"员工信息"_s, [this] {
        Temployeedlg dialog(m_context, this);
        dialog.exec();
    });
    addItem(n2, u"N2_考勤管理"_s, u"考勤管理"_s, later);

    QMenu *maintenance = menu(u"N27"_s, u"系统维护(&I)"_s);
    addItem(maintenance, u"N28"_s, u"数据备份"_s, later);
    addItem(maintenance, u"N29"_s, u"数据还原"_s, later);
    addItem(maintenance, u"N74"_s, u"数据清理"_s, later);
    addItem(maintenance, u"N27_离开挂起"_s, u"离开挂起"_s, [this] { lockScreen(); });
    addItem(maintenance, u"N27_口令修改"_s, u"口令修改"_s, [this] {
        TMPasdlg dialog(m_context, this);
        dialog.exec();
    });

    QMenu *pos = menu(u"POS1"_s, u"打印设置(&P)"_s);
    addItem(pos, u"POS1_结帐打印机端口设置"_s, u"结帐打印机端口设置"_s, later);
    addItem(pos, u"POS1_下单打印机端口设置"_s, u"下单打印机端口设置"_s, [this] { (new Txiadanpossetdlg(m_context, this))->exec(); });
    addItem(pos, u"POS1_跨页打印设置"_s, u"跨页打印设置"_s, [this] { (new Tfrmlong(m_context, this))->exec(); });
    addItem(pos, u"POS1_小票字体大小设置"_s, u"小票字体大小设置"_s, later);
    addItem(pos, u"POS1_票头打印内容设置"_s, u"票头打印内容设置"_s, later);
    addItem(pos, u"POS1_票据行距参数设置"_s, u"票据行距参数设置"_s, [this] { (new Tlinecontroldlg(m_context, this))->exec(); });
    addItem(pos, u"POS1_下单分厨打印设置"_s, u"下单分厨打印设置"_s, [this] { (new Tchokitchendlg(m_context, this))->exec(); });
    addItem(pos, u"POS1_读卡器端口设置"_s, u"读卡器端口设置"_s, later);

    QMenu *help = menu(u"N100"_s, u"帮助(&H)"_s);
    addItem(help, u"N100_使用帮助"_s, u"使用帮助"_s, [this] {
        const QString file = m_context.services().home + u"/help/index.html"_s;
        if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            m_context.services().prompter.information(u"提示"_s, u"没有找到帮助文件！"_s);
    });
    addItem(help, u"N100_访问Lunet"_s, u"访问Lunet"_s,
            [] { QDesktopServices::openUrl(QUrl(u"https://lunet.example"_s)); });
    addItem(help, u"N100_关于我们"_s, u"关于我们"_s, [this] { openAbout(); });

    // The popup of the board; its items follow the selected table's state.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    for (const QString &c : {u"开单"_s, u"加菜/退菜"_s, u"换台"_s, u"买单"_s, u"退单"_s, u"台位预定"_s, u"预定入座"_s, u"预定撤消"_s}) {
        QAction *a = PopupMenu1->addAction(c);
        a->setObjectName(u"Popup_"_s + c);
        a->setEnabled(false);
    }
    // A popup item clicks its panel button, which is made later with the board.
    const std::pair<QString, int> popupButtons[] = {{u"开单"_s, 1}, {u"加菜/退菜"_s, 5}, {u"退单"_s, 7}, {u"预定撤消"_s, 8}};
    for (const auto &[caption, button] : popupButtons)
        if (auto *a = PopupMenu1->findChild<QAction *>(u"Popup_"_s + caption)) {
            a->setProperty("available", true);
            connect(a, &QAction::triggered, this, [this, button] { SpeedButton[button]->click(); });
        }

    FilterMenu = new QMenu(this);
    FilterMenu->setObjectName(u"PopupMenu2"_s);
    const std::pair<const char16_t *, QString> filters[] = {
        {u"N89", u"显示空闲"_s}, {u"N90", u"现实占用"_s}, {u"N91", u"现实预定"_s}};
    const QString states[] = {TableBoard::Free, TableBoard::Occupied, TableBoard::Reserved};
    for (int i = 0; i < 3; ++i) {
        QAction *a = FilterMenu->addAction(filters[i].second);
        a->setObjectName(QString::fromUtf16(filters[i].first));
        connect(a, &QAction::triggered, this, [this, state = states[i]] { showFilter(state); });
    }
}

void TMaindlg::buildToolBar()
{
    ToolBar1 = addToolBar(u"工具栏"_s);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto button = [&](const QString &name, const QString &caption, std::function<void()> handler = {}) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(72);
        b->setEnabled(bool(handler));
        if (handler)
            connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { handler(); });
        ToolBar1->addWidget(b)->setObjectName(name + u"Action"_s);
        return b;
    };
    button(u"ToolButton16"_s, u"交班"_s);
    button(u"ToolButton2"_s, u"结款"_s);
    button(u"ToolButton3"_s, u"额外支出"_s);
    button(u"ToolButton4"_s, u"挂帐结算"_s);
    button(u"ToolButton5"_s, u"排名统计"_s);
    QToolButton *profit = button(u"ToolButton6"_s, u"营利统计"_s);
    auto *profitMenu = new QMenu(profit);
    profitMenu->setObjectName(u"ProfitMenu"_s);
    for (const QString &c : {u"今日统计"_s, u"本月统计"_s, u"区间统计"_s})
        addItem(profitMenu, u"Profit_"_s + c, c);
    profit->setMenu(profitMenu);
    profit->setPopupMode(QToolButton::InstantPopup);
    QToolButton *customers = button(u"ToolButton7"_s, u"顾客管理"_s);
    auto *customerMenu = new QMenu(customers);
    customerMenu->setObjectName(u"CustomerMenu"_s);
    addItem(customerMenu, u"N65"_s, u"顾客类型设置"_s);
    addItem(customerMenu, u"N66"_s, u"顾客积分设置"_s);
    for (const QString &c : {u"顾客信息管理"_s, u"顾客生日提醒"_s, u"顾客回访纪录"_s, u"顾客升级提醒"_s})
        addItem(customerMenu, u"Customer_"_s + c, c);
    customers->setMenu(customerMenu);
    customers->setPopupMode(QToolButton::InstantPopup);
    button(u"ToolButton8"_s, u"顾客充值"_s);
    button(u"ToolButton9"_s, u"积分兑换"_s);
    button(u"ToolButton10"_s, u"离开挂起"_s, [this] { lockScreen(); });
    button(u"ToolButton11"_s, u"退出系统"_s, [this] { close(); });
    // A menu button is usable as soon as any of its entries is.
    profit->setEnabled(true);
    customers->setEnabled(true);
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
        const bool built = a.action == 1 || a.action == 2 || a.action == 7 || a.action == 8;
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

    GroupBox1 = new QGroupBox(u"台位状态"_s, central);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    row->addWidget(GroupBox1, 1);
    auto *group = new QHBoxLayout(GroupBox1);

    auto *left = new QVBoxLayout;
    PageControl1 = new QTabBar(GroupBox1);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setExpanding(false);
    left->addWidget(PageControl1);
    ListView1 = new QListWidget(GroupBox1);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setIconSize(QSize(64, 64));
    ListView1->setGridSize(QSize(96, 96));
    ListView1->setWordWrap(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->installEventFilter(this);
    left->addWidget(ListView1, 1);
    auto *buttons = new QHBoxLayout;
    SpeedButton9 = new QPushButton(u"当前全部(A)"_s, GroupBox1);
    SpeedButton9->setObjectName(u"SpeedButton9"_s);
    SpeedButton10 = new QPushButton(u"过滤显示(C)"_s, GroupBox1);
    SpeedButton10->setObjectName(u"SpeedButton10"_s);
    SpeedButton10->installEventFilter(this);
    SpeedButton11 = new QPushButton(u"切换小图标(T)"_s, GroupBox1);
    SpeedButton11->setObjectName(u"SpeedButton11"_s);
    for (QPushButton *b : {SpeedButton9, SpeedButton10, SpeedButton11}) {
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    left->addLayout(buttons);
    group->addLayout(left, 4);

    auto *right = new QVBoxLayout;
    Label9 = new QLabel(GroupBox1);
    Label9->setObjectName(u"Label9"_s);
    Label9->setWordWrap(true);
    right->addWidget(Label9);
    GridBand = new QLabel(GroupBox1);
    GridBand->setObjectName(u"GridBand"_s);
    GridBand->setAlignment(Qt::AlignCenter);
    GridBand->setStyleSheet(u"font-weight: bold;"_s);
    right->addWidget(GridBand);
    dxDBGrid1 = new QTableWidget(0, 4, GroupBox1);
    dxDBGrid1->setObjectName(u"dxDBGrid1"_s);
    dxDBGrid1->setHorizontalHeaderLabels({u"大类"_s, u"菜品全名"_s, u"数量"_s, u"价格"_s});
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->verticalHeader()->hide();
    dxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dxDBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    right->addWidget(dxDBGrid1, 1);
    GridFooter = new QLabel(GroupBox1);
    GridFooter->setObjectName(u"GridFooter"_s);
    right->addWidget(GridFooter);
    group->addLayout(right, 2);

    connect(PageControl1, &QTabBar::currentChanged, this, [this] { listTables(); });
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TMaindlg::ListView1Change);
    connect(ListView1, &QListWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::currentItemChanged, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    connect(ListView1, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Without the right to run the board, its popup does not open.
        if (operationsAllowed())
            PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
    });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { listTables(); });
    connect(SpeedButton11, &QPushButton::clicked, this, &TMaindlg::SpeedButton11Click);

    // The board's letter keys.
    auto key = [this](Qt::Key k, const QString &name, std::function<void()> f) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(k));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
        addAction(a);
    };
    key(Qt::Key_A, u"Action10"_s, [this] { listTables(); });
    key(Qt::Key_C, u"Action11"_s, [this] {
        showFilterPopup(Panel1->mapToGlobal(QPoint(Panel1->width(), SpeedButton10->mapTo(this, QPoint(0, 0)).y()
                                                                         - Panel1->mapTo(this, QPoint(0, 0)).y())));
    });
    key(Qt::Key_T, u"Action12"_s, [this] { SpeedButton11Click(); });
}

bool TMaindlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1 && event->type() == QEvent::ShortcutOverride) {
        // The board would take A, C and T for its type-ahead search; they are the board's keys.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_T)) {
            event->ignore();
            return true;
        }
    }
    if (watched == SpeedButton10 && event->type() == QEvent::MouseButtonPress) {
        // The filters open just above the button.
        const QSize hint = FilterMenu->sizeHint();
        showFilterPopup(SpeedButton10->mapToGlobal(QPoint(0, -hint.height())));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMaindlg::showFilterPopup(const QPoint &at)
{
    FilterMenu->popup(at);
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
    auto disable = [this](const QString &name) {
        if (auto *a = findChild<QAction *>(name))
            a->setEnabled(false);
        if (auto *m = findChild<QMenu *>(name))
            m->menuAction()->setEnabled(false);
    };
    auto hideButton = [this](const QString &name) {
        if (auto *a = findChild<QAction *>(name + u"Action"_s))
            a->setVisible(false);
    };
    // What each right switches off when it is not granted: menus and items, and tool buttons hidden.
    struct Gate {
        const char16_t *right;
        QStringList disabled;
        QStringList hidden;
    };
    const Gate gates[] = {
        {u"系统管理", {u"N1"_s}, {}},
        {u"菜品管理", {u"N11"_s}, {}},
        {u"运营管理", {u"N14"_s},
         {u"ToolButton2"_s, u"ToolButton16"_s, u"ToolButton10"_s, u"ToolButton5"_s, u"ToolButton3"_s, u"ToolButton4"_s}},
        {u"库房管理", {u"N106"_s}, {}},
        {u"查询统计", {u"N17"_s}, {u"ToolButton6"_s}},
        {u"顾客管理", {u"N21"_s}, {u"ToolButton7"_s}},
        {u"顾客类型设置", {u"N48"_s, u"N65"_s}, {}},
        {u"顾客积分设置", {u"N87"_s, u"N66"_s}, {}},
        {u"顾客充值", {u"N31"_s}, {u"ToolButton8"_s}},
        {u"积分兑换", {u"N32"_s}, {u"ToolButton9"_s}},
        {u"员工管理", {u"N2"_s}, {}},
        {u"数据备份", {u"N28"_s}, {}},
        {u"数据还原", {u"N29"_s}, {}},
        {u"数据清理", {u"N74"_s}, {}},
        {u"打印设置", {u"POS1"_s}, {}},
    };
    for (const Gate &g : gates) {
        if (has(QString::fromUtf16(g.right)))
            continue;
        for (const QString &name : g.disabled)
            disable(name);
        for (const QString &name : g.hidden)
            hideButton(name);
    }
    if (!has(u"运营管理"_s)) {
        Panel1->hide();
        // The function keys live on the menu's actions: they go with the menu.
        for (const BoardAction &a : boardActions)
            disable(u"Action"_s + QString::number(a.action));
    }
}

void TMaindlg::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMaindlg::FormShow()
{
    TIniIo &ini = m_context.IniIo1();
    Prompter &prompter = m_context.services().prompter;
    FirstActivation = true;
    try {
        QuantityFormat = ini.ReadString(Tavro::Section, Tavro::PointCount);
        MoneyFormat = ini.ReadString(Tavro::Section, Tavro::Virtual);
    } catch (const IniError &e) {
        prompter.error(u"错误"_s, e.text());
    }
    CancelAuthorized.clear();
    CheckoutAuthorized.clear();
    clearDishGrid();
    MayClose = false;
    LargeIcons = true;
    for (const QString &hidden : {u"N11_原料录入"_s, u"N11_套菜设置"_s, u"N11_设置配菜"_s, u"N11_分隔"_s})
        if (auto *a = findChild<QAction *>(hidden))
            a->setVisible(false);

    QString shop;
    try {
        shop = ini.ReadString(Info::Section, Info::Name);
    } catch (const IniError &) {
    }
    m_shopName = shop == u"NULL"_s ? QString() : shop;
    setWindowTitle(m_shopName + u"------"_s + m_context.operatorName());

    RebuildTableBoard();
    // The cashier works on the board; on the toolbar Space could trigger "退出系统".
    ListView1->setFocus();
    StatusOperator->setText(u"操作人员："_s + m_context.operatorName());

    try {
        Role = ini.ReadString(Tavro::Section, Tavro::Port);
        Label8->setText(Workstation::shownName(ini));
        m_peers = std::make_unique<PeerLink>(Role, ini, prompter);
        connect(m_peers.get(), &PeerLink::rebuildRequested, this, &TMaindlg::RebuildTableBoard);
        m_peers->open();
    } catch (const IniError &e) {
        prompter.error(u"错误"_s, e.text());
    }
    tick();
    m_clock->start();
}

void TMaindlg::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FirstActivation)
        QTimer::singleShot(0, this, &TMaindlg::FormActivate);
}

void TMaindlg::FormActivate()
{
    // Once per showing of the window, never again on a later focus change.
    if (!FirstActivation)
        return;
    FirstActivation = false;
    TIniIo &ini = m_context.IniIo1();
    Database &db = m_context.ADOConnection1();
    try {
        if (ini.ReadBool(Tavro::Section, Tavro::BirthWarn) && openBirthdayReminder
            && Reminders::hasBirthdayDue(db, m_context.services().clock.today(),
                                         ini.ReadInteger(Tavro::Section, Tavro::WarnDate)))
            openBirthdayReminder();
        if (ini.ReadBool(Tavro::Section, Tavro::Store) && openLowStockReminder
            && Reminders::hasLowStock(db, ini.ReadFloat(Tavro::Section, Tavro::StoreNum)))
            openLowStockReminder();
        if (ini.ReadBool(Tavro::Section, Tavro::UpType) && checkCustomerUpgrades)
            checkCustomerUpgrades(false);
    } catch (const AppError &e) {
        m_context.services().prompter.error(u"错误"_s, e.text());
    }
}

void TMaindlg::tick()
{
    const QDateTime now = m_context.services().clock.now();
    DateLabel->setText(now.date().toString(u"yyyy-MM-dd"_s));
    TimeLabel->setText(now.time().toString(u"hh:mm:ss"_s));
}

void TMaindlg::RebuildTableBoard()
{
    QStringList areas;
    try {
        areas = TableBoard::areas(m_context.ADOConnection1());
    } catch (const DbError &e) {
        // The board keeps what it showed.
        m_context.services().prompter.error(u"错误"_s, e.text());
        return;
    }
    {
        // Unchanged areas keep their tabs; the first tab is active afterwards either way.
        const QSignalBlocker block(PageControl1);
        QStringList shown;
        for (int i = 0; i < PageControl1->count(); ++i)
            shown << PageControl1->tabText(i);
        const QStringList wanted = QStringList{TableBoard::AllTables} + areas;
        if (shown != wanted) {
            while (PageControl1->count() > 0)
                PageControl1->removeTab(0);
            for (const QString &a : wanted)
                PageControl1->addTab(a);
        }
        PageControl1->setCurrentIndex(0);
    }
    listTables();
}

void TMaindlg::listTables(const QString &state)
{
    const QString area = PageControl1->currentIndex() >= 0 ? PageControl1->tabText(PageControl1->currentIndex()).trimmed()
                                                           : TableBoard::AllTables;
    std::vector<TableBoard::Table> tables;
    try {
        tables = TableBoard::tables(m_context.ADOConnection1(), area, state);
    } catch (const DbError &e) {
        m_context.services().prompter.error(u"错误"_s, e.text());
        return;
    }
    const int size = LargeIcons ? 64 : 32;
    static const QIcon large[] = {BoardIcons::table(0, 64), BoardIcons::table(1, 64), BoardIcons::table(2, 64),
                                  BoardIcons::table(-1, 64)};
    static const QIcon small[] = {BoardIcons::table(0, 32), BoardIcons::table(1, 32), BoardIcons::table(2, 32),
                                  BoardIcons::table(-1, 32)};
    auto iconOf = [&](const QString &s) {
        const int icon = TableBoard::stateIcon(s);
        return (LargeIcons ? large : small)[icon < 0 ? 3 : icon];
    };

    // The same tables in the same order (a rebuild after another workstation's change): only the
    // items whose state changed are touched, and the selection and layout stay as they are.
    bool sameTables = ListView1->count() == int(tables.size()) && ListView1->iconSize() == QSize(size, size);
    for (int i = 0; sameTables && i < ListView1->count(); ++i)
        sameTables = ListView1->item(i)->text() == tables[size_t(i)].name;
    if (sameTables) {
        bool selectedChanged = false;
        for (int i = 0; i < ListView1->count(); ++i) {
            QListWidgetItem *item = ListView1->item(i);
            const TableBoard::Table &t = tables[size_t(i)];
            if (item->data(Qt::UserRole).toString() == t.state && item->data(Qt::UserRole + 1).toString() == t.billNo)
                continue;
            item->setIcon(iconOf(t.state));
            item->setData(Qt::UserRole, t.state);
            item->setData(Qt::UserRole + 1, t.billNo);
            selectedChanged = selectedChanged || item->isSelected();
        }
        if (selectedChanged)
            ListView1Click();
        ListView1Change();
        return;
    }

    const QString selected = selectedTableName();
    {
        const QSignalBlocker block(ListView1);
        ListView1->setUpdatesEnabled(false);
        ListView1->clear();
        ListView1->setIconSize(QSize(size, size));
        ListView1->setGridSize(LargeIcons ? QSize(96, 96) : QSize(72, 56));
        QListWidgetItem *keep = nullptr;
        for (const TableBoard::Table &t : tables) {
            // Filled before it joins the list, so that the list hears of it once.
            auto *item = new QListWidgetItem(iconOf(t.state), t.name);
            item->setData(Qt::UserRole, t.state);
            item->setData(Qt::UserRole + 1, t.billNo);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            ListView1->addItem(item);
            if (!selected.isEmpty() && t.name == selected)
                keep = item;
        }
        // A table that is still listed stays selected; otherwise nothing is.
        if (keep)
            keep->setSelected(true);
        ListView1->setUpdatesEnabled(true);
        if (!keep)
            clearDishGrid();
    }
    ListView1Change();
}

void TMaindlg::showFilter(const QString &state)
{
    listTables(state);
    if (ListView1->count() > 0)
        return;
    QString text;
    if (state == TableBoard::Free)
        text = u"无空闲台位可用！"_s;
    else if (state == TableBoard::Occupied)
        text = u"没有被占用的台位！"_s;
    else
        text = u"没有预定的台位！"_s;
    m_context.services().prompter.information(u"提示"_s, text);
}

void TMaindlg::SpeedButton11Click()
{
    LargeIcons = !LargeIcons;
    if (LargeIcons)
        SpeedButton11->setText(u"切换小图标(T)"_s);
    else
        SpeedButton11->setText(PageControl1->currentIndex() == 0 ? u"切换大图表(T)"_s : u"切换大图标(T)"_s);
    listTables();
}

QString TMaindlg::selectedTableName() const
{
    const auto items = ListView1->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

void TMaindlg::ListView1Change()
{
    const auto items = ListView1->selectedItems();
    std::optional<QString> state;
    if (!items.isEmpty())
        state = items.front()->data(Qt::UserRole).toString();
    const TableBoard::PopupItems p = TableBoard::popupItemsFor(state);
    const std::pair<QString, bool> enabled[] = {
        {u"开单"_s, p.open}, {u"加菜/退菜"_s, p.addReturn}, {u"换台"_s, p.change}, {u"买单"_s, p.pay},
        {u"退单"_s, p.cancelBill}, {u"台位预定"_s, p.reserve}, {u"预定入座"_s, p.seat}, {u"预定撤消"_s, p.cancelReservation}};
    for (const auto &[caption, on] : enabled)
        if (auto *a = PopupMenu1->findChild<QAction *>(u"Popup_"_s + caption))
            a->setEnabled(on && a->property("available").toBool());
}

void TMaindlg::clearDishGrid()
{
    dxDBGrid1->setRowCount(0);
    dxDBGrid1->hide();
    GridFooter->hide();
    GridBand->hide();
    Label9->hide();
}

void TMaindlg::ListView1Click()
{
    const QString name = selectedTableName();
    if (name.isEmpty()) {
        clearDishGrid();
        return;
    }
    Database &db = m_context.ADOConnection1();
    try {
        const auto table = TableBoard::tableByName(db, name);
        if (!table || table->state != TableBoard::Occupied) {
            clearDishGrid();
            return;
        }
        dxDBGrid1->horizontalHeader()->setSortIndicatorShown(false);
        GridBand->setText(name + u"消费清单"_s);
        const auto lines = TableBoard::dishLines(db, table->billNo);
        dxDBGrid1->setRowCount(int(lines.size()));
        double quantity = 0;
        Money amount;
        const QString mask = QuantityFormat == u"NULL"_s ? u"0"_s : QuantityFormat;
        for (int r = 0; r < int(lines.size()); ++r) {
            const TableBoard::DishLine &l = lines[size_t(r)];
            auto cell = [&](int c, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
                auto *it = new QTableWidgetItem(text);
                it->setTextAlignment(align);
                dxDBGrid1->setItem(r, c, it);
            };
            cell(0, l.category);
            cell(1, l.dish);
            cell(2, Money::fromDouble(l.quantity).format(mask), Qt::AlignRight | Qt::AlignVCenter);
            cell(3, yuan(l.amount), Qt::AlignRight | Qt::AlignVCenter);
            quantity += l.quantity;
            amount += l.amount;
        }
        GridFooter->setText(u"总计：    数量 "_s + QString::number(quantity, 'f', 2) + u"    金额 "_s + yuan(amount));
        Label9->setText(name + u"当前占用时间为:"_s + OccupiedTime(table->billNo));
        dxDBGrid1->show();
        GridFooter->show();
        GridBand->show();
        Label9->show();
    } catch (const DbError &e) {
        m_context.services().prompter.error(u"错误"_s, e.text());
    }
}

void TMaindlg::ListView1DblClick()
{
    if (!operationsAllowed())
        return;
    const auto items = ListView1->selectedItems();
    if (items.isEmpty())
        return;
    const QString state = items.front()->data(Qt::UserRole).toString();
    if (state == TableBoard::Free)
        runAction(1); // open a bill
    else if (state == TableBoard::Occupied)
        runAction(2); // add and return dishes
    else if (state == TableBoard::Reserved)
        runAction(5); // seat the reservation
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
    std::optional<TableBoard::Table> table;
    try {
        table = TableBoard::tableByName(m_context.ADOConnection1(), name);
    } catch (const DbError &e) {
        prompter.error(u"错误"_s, e.text());
        return std::nullopt;
    }
    if (!table) {
        prompter.ask(BillStore::tableGone(name));
        return std::nullopt;
    }
    if (const auto refusal = BillStore::stateRefusal(action, table->state, name)) {
        prompter.ask(*refusal);
        return std::nullopt;
    }
    return table;
}

void TMaindlg::showTableState(const QString &name, const QString &state, const QString &billNo)
{
    const auto items = ListView1->findItems(name, Qt::MatchExactly);
    for (QListWidgetItem *item : items) {
        item->setIcon(BoardIcons::table(TableBoard::stateIcon(state), LargeIcons ? 64 : 32));
        item->setData(Qt::UserRole, state);
        item->setData(Qt::UserRole + 1, billNo);
    }
    ListView1Click();
    ListView1Change();
}

void TMaindlg::Action1Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(1, BillStore::Action::Open);
    if (!table)
        return;
    Prompter &prompter = m_context.services().prompter;
    BillStore::OpenOutcome outcome;
    try {
        outcome = BillStore::openBill(m_context.ADOConnection1(), m_context.Bast1(), table->name);
    } catch (const DbError &e) {
        prompter.error(u"错误"_s, e.text());
        return;
    }
    if (outcome.refusal) {
        prompter.ask(*outcome.refusal);
        // Another workstation took the table: show what it holds now.
        listTables();
        return;
    }
    CurrentBillNo = outcome.billNo;
    showTableState(table->name, TableBoard::Occupied, outcome.billNo);
    auto *order = new TMListDlg(m_context, this, this);
    order->Edit3->setText(outcome.billNo);
    order->BillToken = outcome.token;
    order->Label36->setText(outcome.area);
    CurrentTableName = table->name;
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
    try {
        if (!OrderStore::isOrdered(m_context.ADOConnection1(), table->billNo.trimmed())) {
            m_context.services().prompter.ask(OrderStore::notOrderedMessage());
            return;
        }
    } catch (const DbError &e) {
        m_context.services().prompter.error(u"错误"_s, e.text());
        return;
    }
    auto *window = new TAddM(m_context, table->billNo.trimmed(), MoneyFormat, this);
    window->exec();
    // The bill's lines changed: the dish grid shows them again.
    ListView1Click();
}

void TMaindlg::Action7Execute()
{
    if (!operationsAllowed())
        return;
    const auto table = tableFor(7, BillStore::Action::CancelBill);
    if (!table)
        return;
    // The bill the cashier is asked about; the next guests' bill of the same number is not cancelled.
    std::optional<BillStore::BillRef> seen;
    try {
        if (const auto token = BillStore::billToken(m_context.ADOConnection1(), table->billNo))
            seen = BillStore::BillRef{table->billNo.trimmed(), *token};
    } catch (const DbError &e) {
        m_context.services().prompter.error(u"错误"_s, e.text());
        return;
    }
    const QString name = table->name;
    Prompter &prompter = m_context.services().prompter;
    Database &db = m_context.ADOConnection1();
    // The right as stored now (one revoked since the login no longer cancels), or an authorisation
    // for this F11 got at the one before.
    if (!mayRunNow(m_context.services(), m_context.ADOQuery2().value(u"姓名"_s).toString(),
                   BillStore::OneShotAuthorization::cancel(), CancelAuthorized, this))
        return;
    const bool yes = prompter.ask(BillStore::cancelQuestion(name)) == Prompter::Yes;
    // Asked once: the authorisation is spent whatever the answer.
    CancelAuthorized.clear();
    if (!yes)
        return;
    BillStore::CancelOutcome outcome;
    try {
        outcome = BillStore::cancelBill(db, name, seen ? seen : BillStore::BillRef{table->billNo.trimmed()});
    } catch (const DbError &e) {
        prompter.error(u"错误"_s, e.text());
        return;
    }
    if (outcome.refusal) {
        prompter.ask(*outcome.refusal);
        // Another workstation changed the table: show what it holds now.
        listTables();
        return;
    }
    showTableState(name, TableBoard::Free, QString());
    prompter.ask(outcome.done);
    NotifyPeers();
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
    BillStore::ReservationOutcome outcome;
    try {
        outcome = BillStore::cancelReservation(m_context.ADOConnection1(), table->name);
    } catch (const DbError &e) {
        prompter.error(u"错误"_s, e.text());
        return;
    }
    if (outcome.refusal) {
        prompter.ask(*outcome.refusal);
        listTables();
        return;
    }
    showTableState(table->name, TableBoard::Free, QString());
    prompter.ask(outcome.done);
    NotifyPeers();
}

QString TMaindlg::OccupiedTime(const QString &billNo) const
{
    return TableBoard::occupiedTime(m_context.ADOConnection1(), billNo, m_context.services().clock.now());
}

void TMaindlg::NotifyPeers()
{
    // Only a server or its clients have peers to tell.
    if (m_peers && (Role == u"SVER"_s || Role == u"CLIENT"_s))
        m_peers->NotifyPeers();
}

void TMaindlg::chooseSkin(int kind)
{
    TIniIo &ini = m_context.IniIo1();
    try {
        if (kind < 0) {
            ini.WriteBool(Skin::Section, Skin::Flag, false);
            TLogin::applySkin(false, -1);
        } else {
            if (!ini.ReadBool(Skin::Section, Skin::Flag))
                ini.WriteBool(Skin::Section, Skin::Flag, true);
            ini.WriteInteger(Skin::Section, Skin::Kind, kind);
            TLogin::applySkin(true, kind);
        }
    } catch (const IniError &e) {
        m_context.services().prompter.error(u"错误"_s, e.text());
    }
}

void TMaindlg::reconfigure()
{
    Prompter &prompter = m_context.services().prompter;
    if (!prompter.yesNo(Prompter::Icon::Question, u"确认"_s,
                        u"您确信要重新配制系统？这样软件将自动关闭，您需要重新启动软件！确信请按Yes,退出请按No！"_s, Prompter::No))
        return;
    try {
        m_context.IniIo1().WriteBool(Tavro::Section, Tavro::IsFirstRun, true);
    } catch (const IniError &e) {
        prompter.error(u"错误"_s, e.text());
        return;
    }
    m_endProgram = true;
    close();
}

void TMaindlg::startProgram(const QStringList &candidates, const QString &missingText)
{
    for (const QString &program : candidates) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    m_context.services().prompter.information(u"提示"_s, missingText);
}

void TMaindlg::lockScreen()
{
    TPausedlg dialog(m_context, this);
    dialog.exec();
}

void TMaindlg::openAbout()
{
    TAboutdlg::instance(this).exec();
}

void TMaindlg::closeEvent(QCloseEvent *event)
{
    if (MayClose || m_endProgram) {
        event->accept();
        Q_EMIT closed();
        return;
    }
    Prompter &prompter = m_context.services().prompter;
    bool shiftDone = false;
    try {
        shiftDone = m_context.IniIo1().ReadBool(Tavro::Section, Tavro::Shift);
    } catch (const IniError &) {
    }
    if (!shiftDone) {
        prompter.information(u"提示"_s, u"尚未交班或者结款，无法退出！请您交班或结款！"_s);
        event->ignore();
        return;
    }
    // Until the exit dialog with its backup and user switch exists, a plain question ends the program.
    if (!prompter.yesNo(Prompter::Icon::Question, u"退出对话"_s, u"确定要退出系统吗？"_s, Prompter::No)) {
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
    try {
        Workstation::updateIdentity(ini, Workstation::localComputerName());
        if (ini.ReadBool(Tavro::Section, Tavro::OpenShift)) {
            Shifts::Context context{login.ADOConnection1(), login.Bast1(), ini, login.services().clock, login.operatorName()};
            const bool goOn = Shifts::runLoginSteps(context, login.StartCash, [&] {
                Tinicashboxdlg dialog(context, login.StartCash, prompter, &login);
                return dialog.exec() == QDialog::Accepted ? Shifts::StartCash::Entered : Shifts::StartCash::Quit;
            });
            if (!goOn)
                return false;
        }
    } catch (const AppError &e) {
        prompter.error(u"错误"_s, e.text());
        return true;
    }

    login.hide();
    QEventLoop loop;
    connect(main.get(), &TMaindlg::closed, &loop, &QEventLoop::quit);
    main->showMaximized();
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
