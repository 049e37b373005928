#pragma once

#include "FinderWindow.h"

class Tvisitdlg;

// The visit finder: its conditions replace the visit list's statement.
class Tvisitfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tvisitfdlg(Tvisitdlg &list);
};
