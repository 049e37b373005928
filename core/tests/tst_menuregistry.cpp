/*
 * Checks that a MenuRegistry turns registered menus, items, separators, placeholders and rights
 * into the expected Qt menu bar and tool bar. Each test fills a fresh registry, then passes it
 * with a TestHost to buildMenuBar or buildToolBar, and finds the resulting widgets by object name.
 * The host's rebuild counter shows whether a command ran. The gated lists returned by the builders
 * show which actions a right controls. Each bar is given the object name that its top-level
 * entries were registered under before it is built.
 */
#include "MenuRegistry.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Minimal MenuHost that needs no application: context() throws, so any command that reaches for it
// fails the test, and rebuildBoard only counts calls so that a triggered command can be observed.
class TestHost : public MenuHost {
public:
    AppContext &context() override { throw std::logic_error("no context in this test"); }
    QWidget &hostWindow() override { return window; }
    void rebuildBoard() override { ++rebuilds; }
    void shopNameChanged(const QString &) override { }
    void endProgram() override { }

    // Owns the menu bar and any added tool bar that the builders fill, so the tests' findChild
    // lookups search under this window.
    QMainWindow window;
    // Each test command calls rebuildBoard, so this count tells how many commands actually ran.
    int rebuilds = 0;
};

// Returns the menu's entries in display order, with "-" for each separator, so comparisons check
// separators and their place as well as captions.
QStringList captions(const QMenu &menu)
{
    QStringList found;
    for (const QAction *a : menu.actions())
        found << (a->isSeparator() ? u"-"_s : a->text());
    return found;
}
} // namespace

// Each slot builds its own registry and host, so no state carries from one slot to the next.
class TestMenuRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entriesOfSeveralSubsystemsKeepTheirPositions();
    void placeholdersAreGreyedAndCommandsRun();
    void rightsGateMenusItemsAndToolButtons();
    void toolButtonsWithAMenu();
    void aHigherLibraryGivesAPlaceholderItsCommand();
};

void TestMenuRegistry::entriesOfSeveralSubsystemsKeepTheirPositions()
{
    MenuRegistry r;
    // Registered out of order, as two subsystems would.
    r.item(u"M"_s, 30, u"M_c"_s, u"三"_s, [](MenuHost &) {});
    // Siblings are ordered by position and not by registration: N at 20 comes after M at 10 on the
    // bar even though N was registered first.
    r.menu(MenuBarName, 20, u"N"_s, u"后"_s, u"N"_s);
    r.menu(MenuBarName, 10, u"M"_s, u"前"_s, u"M"_s);
    r.item(u"M"_s, 10, u"M_a"_s, u"一"_s, [](MenuHost &) {});
    r.separator(u"M"_s, 20, u"M_sep"_s);
    // A submenu entry: the entry itself has no name, and its menu is named M_sub, which later
    // items use as their parent.
    r.menu(u"M"_s, 40, QString(), u"子"_s, u"M_sub"_s);
    r.item(u"M_sub"_s, 10, u"M_sub_a"_s, u"子一"_s, [](MenuHost &) {});
    TestHost host;
    // Named after the parent name that the top-level menus were registered under, so the builder
    // can place them on this bar.
    host.window.menuBar()->setObjectName(MenuBarName);
    buildMenuBar(r, *host.window.menuBar(), host);

    const auto bar = host.window.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->text(), u"前"_s);
    QCOMPARE(bar[0]->objectName(), u"M"_s);
    QCOMPARE(bar[1]->objectName(), u"N"_s);
    auto *m = host.window.findChild<QMenu *>(u"M"_s);
    QVERIFY(m);
    // Positions 10, 20, 30 and 40 within M give item, separator, item, submenu, whatever order
    // they were registered in.
    QCOMPARE(captions(*m), (QStringList{u"一"_s, u"-"_s, u"三"_s, u"子"_s}));
    // A separator keeps its registered name, so it can be found like any other entry.
    QCOMPARE(m->actions()[1]->objectName(), u"M_sep"_s);
    // A submenu's own action stays unnamed.
    QVERIFY(m->actions()[3]->objectName().isEmpty());
    auto *sub = host.window.findChild<QMenu *>(u"M_sub"_s);
    QVERIFY(sub);
    // Items registered under the submenu's menu name end up inside that submenu.
    QCOMPARE(captions(*sub), QStringList{u"子一"_s});
}

void TestMenuRegistry::placeholdersAreGreyedAndCommandsRun()
{
    MenuRegistry r;
    r.menu(MenuBarName, 10, u"M"_s, u"菜单"_s, u"M"_s);
    // A placeholder has a caption and a place but no command; the test expects it to be disabled.
    r.placeholder(u"M"_s, 10, u"M_later"_s, u"以后"_s);
    r.item(u"M"_s, 20, u"M_now"_s, u"现在"_s, [](MenuHost &h) { h.rebuildBoard(); });
    // Built field by field and passed to add, so that a shortcut key can be set on it.
    MenuEntry keyed;
    keyed.menu = u"M"_s;
    keyed.position = 30;
    keyed.name = u"M_key"_s;
    keyed.caption = u"键"_s;
    keyed.key = QKeySequence(Qt::Key_F3);
    r.add(keyed);
    TestHost host;
    host.window.menuBar()->setObjectName(MenuBarName);
    buildMenuBar(r, *host.window.menuBar(), host);

    QVERIFY(!host.window.findChild<QAction *>(u"M_later"_s)->isEnabled());
    QAction *now = host.window.findChild<QAction *>(u"M_now"_s);
    QVERIFY(now->isEnabled());
    // Triggering the action runs the registered lambda with the host, which bumps the rebuild
    // count.
    now->trigger();
    QCOMPARE(host.rebuilds, 1);
    QAction *key = host.window.findChild<QAction *>(u"M_key"_s);
    QCOMPARE(key->shortcut(), QKeySequence(Qt::Key_F3));
    // The shortcut works anywhere in the host window, not only while this menu has focus.
    QCOMPARE(key->shortcutContext(), Qt::WindowShortcut);
}

void TestMenuRegistry::aHigherLibraryGivesAPlaceholderItsCommand()
{
    MenuRegistry r;
    // The sixth argument is the right that gates this menu.
    r.menu(MenuBarName, 10, u"M"_s, u"菜单"_s, u"M"_s, u"查询统计"_s);
    r.placeholder(u"M"_s, 10, u"M_first"_s, u"第一"_s);
    r.placeholder(u"M"_s, 20, u"M_later"_s, u"以后"_s);
    // provide attaches a command to a placeholder already registered under that name and reports
    // true.
    QVERIFY(r.provide(u"M_later"_s, [](MenuHost &h) { h.rebuildBoard(); }));
    // An unknown name is refused: false, and no entry is created (checked below).
    QVERIFY(!r.provide(u"M_none"_s, [](MenuHost &h) { h.rebuildBoard(); }));
    TestHost host;
    host.window.menuBar()->setObjectName(MenuBarName);
    buildMenuBar(r, *host.window.menuBar(), host);

    // Caption, position and the menu's right stay as the placeholder registered them.
    QCOMPARE(captions(*host.window.findChild<QMenu *>(u"M"_s)), (QStringList{u"第一"_s, u"以后"_s}));
    QVERIFY(!host.window.findChild<QAction *>(u"M_first"_s)->isEnabled());
    QAction *later = host.window.findChild<QAction *>(u"M_later"_s);
    // The placeholder that received a command is now enabled, while its sibling without one stays
    // disabled.
    QVERIFY(later->isEnabled());
    later->trigger();
    QCOMPARE(host.rebuilds, 1);
    QVERIFY(!host.window.findChild<QAction *>(u"M_none"_s));
}

void TestMenuRegistry::rightsGateMenusItemsAndToolButtons()
{
    MenuRegistry r;
    r.menu(MenuBarName, 10, u"M"_s, u"菜单"_s, u"M"_s, u"菜单权"_s);
    r.item(
        u"M"_s, 10, u"M_a"_s, u"项"_s, [](MenuHost &) {}, u"项权"_s);
    r.item(u"M"_s, 20, u"M_b"_s, u"无权"_s, [](MenuHost &) {});
    r.item(
        ToolBarName, 10, u"Button1"_s, u"按钮"_s, [](MenuHost &) {}, u"按钮权"_s);
    TestHost host;
    host.window.menuBar()->setObjectName(MenuBarName);
    QToolBar *bar = host.window.addToolBar(u"工具栏"_s);
    bar->setObjectName(ToolBarName);
    // buildMenuBar returns the actions gated by a right; the tool bar's are appended so all three
    // can be checked together.
    auto gated = buildMenuBar(r, *host.window.menuBar(), host);
    const auto buttons = buildToolBar(r, *bar, host);
    gated.insert(gated.end(), buttons.begin(), buttons.end());

    // Only entries registered with a right appear: M_b has none and is left out.
    QCOMPARE(gated.size(), size_t(3));
    QCOMPARE(gated[0].right, u"菜单权"_s);
    // A gated menu is represented by its menuAction.
    QCOMPARE(gated[0].action, host.window.findChild<QMenu *>(u"M"_s)->menuAction());
    QVERIFY(!gated[0].hide);
    QCOMPARE(gated[1].right, u"项权"_s);
    QCOMPARE(gated[1].action, host.window.findChild<QAction *>(u"M_a"_s));
    QCOMPARE(gated[2].right, u"按钮权"_s);
    // A tool button item's action is named after the entry with "Action" added, here
    // Button1Action.
    QCOMPARE(gated[2].action, host.window.findChild<QAction *>(u"Button1Action"_s));
    // For a tool button the gated entry asks for hiding, unlike the menu entry above.
    QVERIFY(gated[2].hide);
}

void TestMenuRegistry::toolButtonsWithAMenu()
{
    MenuRegistry r;
    // Registered before Button1 but at position 20, so it still comes second on the bar.
    r.placeholder(ToolBarName, 20, u"Button2"_s, u"以后"_s);
    // A menu whose parent is the tool bar becomes a tool button that opens that menu.
    r.menu(ToolBarName, 10, u"Button1"_s, u"统计"_s, u"StatsMenu"_s);
    r.placeholder(u"StatsMenu"_s, 10, u"Stats_today"_s, u"今日"_s);
    TestHost host;
    QToolBar *bar = host.window.addToolBar(u"工具栏"_s);
    bar->setObjectName(ToolBarName);
    buildToolBar(r, *bar, host);

    const auto actions = bar->actions();
    QCOMPARE(actions.size(), 2);
    auto *first = qobject_cast<QToolButton *>(bar->widgetForAction(actions[0]));
    QVERIFY(first);
    QCOMPARE(first->objectName(), u"Button1"_s);
    QCOMPARE(first->text(), u"统计"_s);
    // A menu button is usable even while its entries wait for their windows.
    QVERIFY(first->isEnabled());
    // InstantPopup opens the menu on any click instead of waiting for a press on an arrow.
    QCOMPARE(first->popupMode(), QToolButton::InstantPopup);
    QVERIFY(first->menu());
    QCOMPARE(first->menu()->objectName(), u"StatsMenu"_s);
    QVERIFY(!host.window.findChild<QAction *>(u"Stats_today"_s)->isEnabled());
    auto *second = qobject_cast<QToolButton *>(bar->widgetForAction(actions[1]));
    QCOMPARE(second->objectName(), u"Button2"_s);
    // A placeholder tool button without a menu is disabled.
    QVERIFY(!second->isEnabled());
}

QTEST_MAIN(TestMenuRegistry)
#include "tst_menuregistry.moc"
