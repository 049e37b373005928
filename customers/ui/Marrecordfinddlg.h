#pragma once

#include "FinderWindow.h"

class Tmarkrecorddlg;

// The points record finder: its conditions replace the records' statement.
class Tmarrecordfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tmarrecordfinddlg(Tmarkrecorddlg &list);
};
