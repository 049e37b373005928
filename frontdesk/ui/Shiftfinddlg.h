#pragma once

#include "FinderWindow.h"

class TListWindow;

// The search of the shift list: its conditions replace the list's rows.
class Tshiftfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tshiftfinddlg(TListWindow &list);
};
