#pragma once

#include "FinderWindow.h"

class TListWindow;

// The search of the settlement list: its conditions replace the list's rows.
class Treckfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Treckfinddlg(TListWindow &list);
};
