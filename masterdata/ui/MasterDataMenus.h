#pragma once

class MenuRegistry;

// The dish menu and the entries of the dining room, shop, rules, recipes and purge.
void registerMasterDataMenus(MenuRegistry &registry);
