#pragma once

#include "FinderWindow.h"

class TListWindow;

// The issue log's search: its conditions replace the rows of the log.
class Toutstockfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Toutstockfdlg(TListWindow &list);

    static FinderConfig finderConfig();
};
