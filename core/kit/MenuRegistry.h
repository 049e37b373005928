#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class AppContext;
class Board;
class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

// The containers of the main window that entries name as their `menu`.
inline const QString MenuBarName = QStringLiteral("MainMenu1");
inline const QString ToolBarName = QStringLiteral("ToolBar1");

// What a menu entry's window gets from the main window that holds the menus.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual AppContext &context() = 0;
    // The window the entries' windows are parented to.
    virtual QWidget &hostWindow() = 0;
    // The board shows the areas and tables again (a window changed them).
    virtual void rebuildBoard() = 0;
    // The shop's name was saved: the title follows it.
    virtual void shopNameChanged(const QString &name) = 0;
    // Closes the main window so that the program ends (no handover to the next operator).
    virtual void endProgram() = 0;
    // The table board the main window shows; null in a host without one.
    virtual Board *board() { return nullptr; }
};

using MenuCommand = std::function<void(MenuHost &)>;

// One entry of a menu, of the menu bar (a menu) or of the toolbar (a button, or a button with a
// menu). Entries sit in the container whose object name is `menu`, ordered by `position`; each
// subsystem registers its own, so that a window arriving later turns its entry on in its own file.
struct MenuEntry {
    enum class Kind { Item, Separator, Menu };
    Kind kind = Kind::Item;
    QString menu; // object name of the container: a menu, the menu bar or the toolbar
    int position = 0; // order in the container
    QString name; // object name of the item or button (of a menu's action on the bar)
    QString caption;
    QString right; // the operator's right that gates it; empty: none
    MenuCommand open; // empty: the entry is there, greyed, until its window exists
    QKeySequence key; // a window-wide shortcut, if any
    QString submenu; // a Menu's own object name
};

// The entries of every subsystem.
class MenuRegistry {
public:
    void item(const QString &menu, int position, const QString &name, const QString &caption, MenuCommand open = {},
              const QString &right = {});
    // An entry whose window is still to come: shown greyed.
    void placeholder(const QString &menu, int position, const QString &name, const QString &caption,
                     const QString &right = {});
    void separator(const QString &menu, int position, const QString &name = {});
    void menu(const QString &container, int position, const QString &name, const QString &caption,
              const QString &submenu, const QString &right = {});
    void add(MenuEntry entry) { m_entries.push_back(std::move(entry)); }
    // Gives the entry named `name`, registered by a lower library, the command of a window that only a
    // higher one can open; false when there is no such entry.
    bool provide(const QString &name, MenuCommand open);

    // The entries of one container in their order.
    std::vector<const MenuEntry *> in(const QString &container) const;
    const std::vector<MenuEntry> &entries() const { return m_entries; }

private:
    std::vector<MenuEntry> m_entries;
};

// What the builder made for a gated entry: greyed (menus and items) or hidden (tool buttons) when
// the operator lacks the right.
struct GatedAction {
    QString right;
    QAction *action = nullptr;
    bool hide = false;
};

// Fills `bar` with the menus registered under its object name, and `toolBar` with its buttons; the
// entries' commands run with `host`.
std::vector<GatedAction> buildMenuBar(const MenuRegistry &registry, QMenuBar &bar, MenuHost &host);
std::vector<GatedAction> buildToolBar(const MenuRegistry &registry, QToolBar &toolBar, MenuHost &host);
