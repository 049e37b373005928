#pragma once

#include "FinderWindow.h"

class Tsavinglistdlg;

// The finder of the top-up list: its conditions replace the list's statement.
class Tsavinglistfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tsavinglistfinddlg(Tsavinglistdlg &list);
};
