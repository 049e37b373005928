#pragma once

#include "FinderWindow.h"

class Tworklistdlg;

// The search of the attendance rows: number, name and shift contained, the days from ... to, and one
// of the five statuses, whose flag must be set.
class Tworklistfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tworklistfinddlg(Tworklistdlg &list);

    static FinderConfig finderConfig();
    SearchFilter filter() const override;
};
