#pragma once

class MenuRegistry;

// The statistics menu and the statistics tool buttons.
void registerReportMenus(MenuRegistry &registry);
