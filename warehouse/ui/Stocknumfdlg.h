#pragma once

#include "FinderWindow.h"

class TListWindow;

// The stock book's search: its conditions replace the rows of the book.
class Tstocknumfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tstocknumfdlg(TListWindow &list);

    static FinderConfig finderConfig();
};
