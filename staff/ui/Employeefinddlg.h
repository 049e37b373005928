#pragma once

#include "FinderWindow.h"

class Temployeedlg;

// The staff finder: its conditions replace the staff list's statement.
class Temployeefinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Temployeefinddlg(Temployeedlg &list);
};
