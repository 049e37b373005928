/*
 * Keeps a flat list of menu entries that subsystems register and turns it into Qt menus and
 * toolbar buttons. Each entry names its container by object name and has a position in it.
 * buildMenuBar takes the Menu entries filed under the bar's object name, and fillMenu recurses: it
 * looks up the entries whose container is a menu's own `submenu` name, so that name links a menu
 * to its children. buildToolBar does the same for buttons. Both builders return the actions that
 * carry a right, for the caller to grey or hide for each operator.
 */
#include "MenuRegistry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

// Only the first Item with that name gets the command; separators and menus of the same name are
// skipped. Each built action keeps its own copy of the command, so calling this after a build
// leaves those actions as they were.
bool MenuRegistry::provide(const QString &name, MenuCommand open)
{
    for (MenuEntry &e : m_entries)
        if (e.kind == MenuEntry::Kind::Item && e.name == name) {
            e.open = std::move(open);
            return true;
        }
    return false;
}

// The entry keeps the default kind, Item, and gets no shortcut; a key can only come through add
// with a filled MenuEntry.
void MenuRegistry::item(const QString &menu, int position, const QString &name, const QString &caption,
                        MenuCommand open, const QString &right)
{
    MenuEntry e;
    e.menu = menu;
    e.position = position;
    e.name = name;
    e.caption = caption;
    e.right = right;
    e.open = std::move(open);
    add(std::move(e));
}

// The empty command makes connectCommand disable the built action until provide gives the entry a
// command before the build.
void MenuRegistry::placeholder(const QString &menu, int position, const QString &name, const QString &caption,
                               const QString &right)
{
    item(menu, position, name, caption, {}, right);
}

// The name is optional; fillMenu names the separator only when one is given.
void MenuRegistry::separator(const QString &menu, int position, const QString &name)
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Separator;
    e.menu = menu;
    e.position = position;
    e.name = name;
    add(std::move(e));
}

// `container` is where this menu appears, and `submenu` is its own name, under which its children
// are registered. For example, menu(MenuBarName, 10, "N1", "File", "FileMenu") followed by
// item("FileMenu", 1, ...) puts the item inside that menu.
void MenuRegistry::menu(const QString &container, int position, const QString &name, const QString &caption,
                        const QString &submenu, const QString &right)
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Menu;
    e.menu = container;
    e.position = position;
    e.name = name;
    e.caption = caption;
    e.submenu = submenu;
    e.right = right;
    add(std::move(e));
}

// The returned pointers point into m_entries, so an add after this call may reallocate the vector
// and leave them dangling.
std::vector<const MenuEntry *> MenuRegistry::in(const QString &container) const
{
    std::vector<const MenuEntry *> found;
    for (const MenuEntry &e : m_entries)
        if (e.menu == container)
            found.push_back(&e);
    // Registration order breaks ties, so that a subsystem's entries keep the order it gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const MenuEntry *a, const MenuEntry *b) { return a->position < b->position; });
    return found;
}

namespace {
// Entries with an empty right are never recorded, so the caller never greys or hides them. Only
// buildToolBar passes hide as true.
void gate(std::vector<GatedAction> &gated, const MenuEntry &e, QAction *action, bool hide = false)
{
    if (!e.right.isEmpty())
        gated.push_back({e.right, action, hide});
}

// The lambda copies the command and holds the host by reference, so the host must outlive the
// actions. The host window is the connection's context, so the connection goes when that window
// does.
void connectCommand(QAction *action, const MenuEntry &e, MenuHost &host)
{
    // An entry whose window is still to come is there, but disabled.
    action->setEnabled(bool(e.open));
    if (e.open)
        QObject::connect(action, &QAction::triggered, &host.hostWindow(), [&host, open = e.open] { open(host); });
}

// The container is found by the menu's object name, so a submenu registered under the same name as
// an ancestor would send this recursion round without end.
void fillMenu(const MenuRegistry &registry, QMenu &menu, MenuHost &host, std::vector<GatedAction> &gated)
{
    for (const MenuEntry *e : registry.in(menu.objectName())) {
        switch (e->kind) {
        case MenuEntry::Kind::Separator: {
            QAction *s = menu.addSeparator();
            if (!e->name.isEmpty())
                s->setObjectName(e->name);
            break;
        }
        case MenuEntry::Kind::Menu: {
            QMenu *sub = menu.addMenu(e->caption);
            sub->setObjectName(e->submenu);
            if (!e->name.isEmpty())
                sub->menuAction()->setObjectName(e->name);
            gate(gated, *e, sub->menuAction());
            fillMenu(registry, *sub, host, gated);
            break;
        }
        case MenuEntry::Kind::Item: {
            QAction *a = menu.addAction(e->caption);
            a->setObjectName(e->name);
            connectCommand(a, *e, host);
            // WindowShortcut lets the key fire anywhere in the window, even while the menu is
            // closed.
            if (!e->key.isEmpty()) {
                a->setShortcut(e->key);
                a->setShortcutContext(Qt::WindowShortcut);
            }
            gate(gated, *e, a);
            break;
        }
        }
    }
}
} // namespace

// At bar level only Menu entries count; items or separators filed under the bar's name are
// skipped.
std::vector<GatedAction> buildMenuBar(const MenuRegistry &registry, QMenuBar &bar, MenuHost &host)
{
    std::vector<GatedAction> gated;
    for (const MenuEntry *e : registry.in(bar.objectName())) {
        if (e->kind != MenuEntry::Kind::Menu)
            continue;
        QMenu *m = bar.addMenu(e->caption);
        m->setObjectName(e->submenu);
        m->menuAction()->setObjectName(e->name);
        gate(gated, *e, m->menuAction());
        fillMenu(registry, *m, host, gated);
    }
    return gated;
}

// Each entry other than a separator becomes a text-only QToolButton that the toolbar wraps in an
// action.
std::vector<GatedAction> buildToolBar(const MenuRegistry &registry, QToolBar &toolBar, MenuHost &host)
{
    std::vector<GatedAction> gated;
    for (const MenuEntry *e : registry.in(toolBar.objectName())) {
        if (e->kind == MenuEntry::Kind::Separator) {
            toolBar.addSeparator();
            continue;
        }
        auto *b = new QToolButton(&toolBar);
        b->setObjectName(e->name);
        b->setText(e->caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(72);
        // InstantPopup opens the menu on any click. The menu's items are gated through the same
        // vector as the buttons.
        if (e->kind == MenuEntry::Kind::Menu) {
            auto *m = new QMenu(b);
            m->setObjectName(e->submenu);
            fillMenu(registry, *m, host, gated);
            b->setMenu(m);
            b->setPopupMode(QToolButton::InstantPopup);
            // A menu button is usable as soon as any of its entries is.
            b->setEnabled(true);
        } else {
            b->setEnabled(bool(e->open));
            if (e->open)
                QObject::connect(b, &QToolButton::clicked, &host.hostWindow(), [&host, open = e->open] { open(host); });
        }
        // The gate is put on this wrapping action with hide set, because hiding it takes the
        // button off the bar. The action's name is the entry's name plus "Action": "Btn1" gives
        // "Btn1Action".
        QAction *a = toolBar.addWidget(b);
        a->setObjectName(e->name + QStringLiteral("Action"));
        gate(gated, *e, a, true);
    }
    return gated;
}
