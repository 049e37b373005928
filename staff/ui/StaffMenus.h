#pragma once

class MenuRegistry;

// The staff menu and the attendance set-up.
void registerStaffMenus(MenuRegistry &registry);
