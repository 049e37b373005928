#pragma once

#include "FinderWindow.h"

class AppContext;
class TMInputdlg;

// The dish search (菜品查询): its result replaces the dish list's rows.
class TFindMdlg : public TFinderWindow {
    Q_OBJECT
public:
    TFindMdlg(AppContext &context, TMInputdlg &list, QWidget *parent = nullptr);
    static FinderConfig config();
};
