#pragma once

class MenuRegistry;

// The customer menu and tool button, stored value and points.
void registerCustomerMenus(MenuRegistry &registry);
