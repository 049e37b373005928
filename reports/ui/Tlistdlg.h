#pragma once

#include "ListWindow.h"

// "退菜记录": the dishes returned from open bills, newest bill first, with their search, deletion,
// report and export.
class Ttlistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Ttlistdlg(AppContext &context, QWidget *parent = nullptr);

    static ListWindowConfig listConfig();
};
