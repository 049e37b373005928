#pragma once

#include "FinderWindow.h"

class Ttlistdlg;

// "退菜查询": narrows the returned-dish list by dish, bill, days of the return and reason.
class Ttlistfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Ttlistfdlg(Ttlistdlg &list);

    static FinderConfig finderConfig();
    // 退菜时间 covers the second date whole: the returns of its day after midnight are found too.
    SearchFilter filter() const override;
};
