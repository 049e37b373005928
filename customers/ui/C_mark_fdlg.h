#pragma once

#include "FinderWindow.h"

class Tc_mark_listdlg;

// The redemption finder: its conditions replace the redemption list's statement.
class Tc_mark_fdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tc_mark_fdlg(Tc_mark_listdlg &list);
};
