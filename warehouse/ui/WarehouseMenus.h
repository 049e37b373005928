#pragma once

class MenuRegistry;

// The warehouse menu: lists, purchases, transfers, issues, stock book and alarms.
void registerWarehouseMenus(MenuRegistry &registry);
