#pragma once

class MenuRegistry;

// The system menu's frame and the entries of the operators, skins, set-up, maintenance and session.
void registerCoreMenus(MenuRegistry &registry);
