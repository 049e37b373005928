#pragma once

#include "FinderWindow.h"

class TListWindow;

// The transfer log's search: its conditions replace the rows of the log.
class Tallotfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tallotfdlg(TListWindow &list);

    static FinderConfig finderConfig();
};
