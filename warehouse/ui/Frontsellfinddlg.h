#pragma once

#include "FinderWindow.h"

// The search of the stock consumed by sales: name contained; cashier, area and type equal; cost,
// quantity and day ranges. The rows found are the newest day first.
class Tfrontsellfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    Tfrontsellfinddlg(Database &db, Prompter &prompter, SearchTarget &list, QWidget *parent = nullptr);

    static FinderConfig finderConfig();
};
