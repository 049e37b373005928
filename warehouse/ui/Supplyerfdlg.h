#pragma once

#include "FinderWindow.h"

class Tsupplyerlistdlg;

// The supplier finder: its conditions replace the supplier list's statement.
class Tsupplyerfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tsupplyerfdlg(Tsupplyerlistdlg &list);

    static FinderConfig finderConfig();
};
