/*
 * Describes the transfer log's search form: a text box for the goods name, choices for goods type
 * and for the source and destination warehouses, and a date range on 入库时间. The constructor builds
 * the finder on the list window's database and prompter, with the list as both target and parent.
 */
#include "Allotfdlg.h"

#include "ListWindow.h"

using namespace Qt::StringLiterals;

FinderConfig Tallotfdlg::finderConfig()
{
    using K = FinderField::Kind;
    // One statement feeds both warehouse choices, so source and destination offer the same names
    // in ID order.
    const QString warehouses = u"select 库房名 from 库房 order by ID"_s;
    FinderConfig f;
    f.objectName = u"allotfdlg"_s;
    f.caption = u"货品调拨查询"_s;
    f.table = u"调拨表"_s;
    f.order = u"ID"_s;
    f.fields = {{u"货名"_s, u"货    名"_s, K::Text, u"Edit1"_s},
                {u"货品类型"_s,
                 u"货品类型"_s,
                 K::Choice,
                 u"ComboBox1"_s,
                 {},
                 {},
                 {},
                 u"select 物品类型 from 物品类型 order by ID"_s},
                {u"存货库房"_s, u"调出库房"_s, K::Choice, u"ComboBox2"_s, {}, {}, {}, warehouses},
                {u"调入库房"_s, u"调入库房"_s, K::Choice, u"ComboBox3"_s, {}, {}, {}, warehouses},
                {u"入库时间"_s, u"入库日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"---到---"_s}};
    return f;
}

Tallotfdlg::Tallotfdlg(TListWindow &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list) { }
