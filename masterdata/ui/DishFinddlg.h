#pragma once

#include "FinderWindow.h"

class AppContext;
class TSetDishdlg;

// The set-meal search (套菜查询). Unlike the other finders, a search without conditions lists every
// set meal, and the window closes after every search.
class TDishFinddlg : public TFinderWindow {
    Q_OBJECT
public:
    TDishFinddlg(AppContext &context, TSetDishdlg &list, QWidget *parent = nullptr);
    static FinderConfig config();

    void BitBtn1Click(); // 查找

private:
    Prompter &m_prompter;
    TSetDishdlg &m_list;
};
