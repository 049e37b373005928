/*
 * Finder configuration for the issue log. The constructor passes on the list's database and
 * prompter, and uses the list both as the window whose rows are replaced and as the parent.
 */
#include "Outstockfdlg.h"

#include "ListWindow.h"

using namespace Qt::StringLiterals;

FinderConfig Toutstockfdlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"outstockfdlg"_s;
    f.caption = u"货品出库查询"_s;
    f.table = u"出库表"_s;
    f.order = u"ID"_s;
    // The first entry of each field is the 出库表 column searched and the second is its caption. For
    // example, 出货时间 is searched as a date range captioned "出库日期".
    f.fields = {
        {u"货品名称"_s, u"货    名"_s, K::Text, u"Edit1"_s},
        {u"出货库房"_s, u"出库库房"_s, K::Choice, u"ComboBox1"_s, {}, {}, {}, u"select 库房名 from 库房 order by ID"_s},
        {u"货品类型"_s,
         u"货品类型"_s,
         K::Choice,
         u"ComboBox2"_s,
         {},
         {},
         {},
         u"select 物品类型 from 物品类型 order by ID"_s},
        {u"经手人"_s, u"经 手 人"_s, K::Text, u"Edit8"_s},
        {u"进货单价"_s, u"进货单价"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
        {u"出货数量"_s, u"出货数量"_s, K::FractionRange, u"Edit6"_s, u"Edit7"_s},
        {u"出货时间"_s, u"出库日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"到"_s}};
    return f;
}

Toutstockfdlg::Toutstockfdlg(TListWindow &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
