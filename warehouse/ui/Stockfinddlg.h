#pragma once

#include "FinderWindow.h"

struct Services;

// The stock search of the transfer and issue dialogs: its conditions fill the opener's stock list.
// With no condition the list stays as it was; when nothing matches the search stays open.
class Tstockfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    // `mode`: "diaobo" when the transfer dialog opens it, "chuhuo" for the issue dialog; `opener` is
    // that dialog's list.
    Tstockfinddlg(Services &services, SearchTarget &opener, const QString &mode, QWidget *parent);

    static FinderConfig finderConfig();

    const QString Mode;
};
