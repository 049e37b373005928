#pragma once

#include "ListWindow.h"

class QLabel;

// The points awarded, newest day first.
class Tmarkrecorddlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tmarkrecorddlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Footer = nullptr; // count and sums of the rows shown

public Q_SLOTS:
    void ToolButton1Click(); // 查询

private:
    void updateFooter();
};
