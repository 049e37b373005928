/*
 * Sets up the set-meal search on the shared finder window and swaps its find command for
 * BitBtn1Click. That handler checks the texts and builds a SearchFilter. It then has the set-meal
 * list show the matching rows, reports an empty result, and closes the window.
 */
#include "DishFinddlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Placement.h"
#include "SearchFilter.h"
#include "SetDishdlg.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

FinderConfig TDishFinddlg::config()
{
    using Kind = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"DishFinddlg"_s;
    f.caption = u"套菜查询"_s;
    f.table = u"套菜"_s;
    f.order = u"编号"_s;
    // The price bounds take digits only (NumberRange), as the set meals' prices are typed.
    f.fields = {{u"编号"_s, u"套菜编号"_s, Kind::Text, u"Edit1"_s},
                {u"套菜名称"_s, u"套菜全名"_s, Kind::Text, u"Edit2"_s},
                {u"套菜简名"_s, u"套菜简称"_s, Kind::Text, u"Edit3"_s},
                {u"单价"_s, u"单    价"_s, Kind::NumberRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
                {u"成本单价"_s, u"成本单价"_s, Kind::NumberRange, u"Edit6"_s, u"Edit7"_s, u"至"_s},
                {u"备注"_s, u"简介特色"_s, Kind::Text, u"Edit8"_s}};
    f.clearListFirst = true;
    f.modal = false;
    return f;
}

TDishFinddlg::TDishFinddlg(AppContext &context, TSetDishdlg &list, QWidget *parent)
    : TFinderWindow(context.ADOConnection1(), context.services().prompter, config(), list, parent),
      m_prompter(context.services().prompter), m_list(list)
{
    // Only "查找" and "退出"; "查找" follows this window's own rule.
    clearButton->hide();
    // Disconnecting the base find first means one click runs only this window's search, not both.
    disconnect(findButton, &QPushButton::clicked, this, &TFinderWindow::find);
    connect(findButton, &QPushButton::clicked, this, &TDishFinddlg::BitBtn1Click);
    // Each showing starts from empty fields rather than the last search.
    onShow(*this, [this] { clearFields(); });
}

void TDishFinddlg::BitBtn1Click()
{
    if (!textsAreSearchable())
        return;
    // accept() sits inside the guarded block, so a query that throws leaves the window open.
    runGuarded(m_prompter, [this] {
        const SearchFilter f = filter();
        // Without conditions the statement lists every set meal.
        const int found = m_list.showRows(f.statement(config().table, config().order), f.values());
        if (found == 0)
            m_prompter.information(u"提示"_s, NothingFoundText);
        accept();
    });
}
