#pragma once

#include "FinderWindow.h"

class Tcheckdlg;

// The search of the credit settlement: its conditions replace the settlement's list.
class Tcreditfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tcreditfinddlg(Tcheckdlg &list);
};
