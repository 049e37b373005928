#pragma once

class MenuRegistry;

// The operations, print settings and help menus, the front desk's set-up entries and tool buttons.
void registerFrontDeskMenus(MenuRegistry &registry);

// Every subsystem's entries: the one list the main window builds its menus and toolbar from.
MenuRegistry programMenus();
