/*
 * Configures the stock book's search over 库存表. It runs on the book's own connection and prompter,
 * and its conditions go back to the book as the target.
 */
#include "Stocknumfdlg.h"

#include "ListWindow.h"

using namespace Qt::StringLiterals;

FinderConfig Tstocknumfdlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"stocknumfdlg"_s;
    f.caption = u"库存查询"_s;
    f.table = u"库存表"_s;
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
                {u"存货数量"_s, u"存货数量"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s, u"—-至---"_s},
                {u"入库时间"_s, u"入库日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"---到---"_s},
                {u"存货库房"_s,
                 u"存货库房"_s,
                 K::Choice,
                 u"ComboBox2"_s,
                 {},
                 {},
                 {},
                 u"select 库房名 from 库房 order by ID"_s}};
    return f;
}

// The book serves as the database source, the target for the rows and the parent window.
Tstocknumfdlg::Tstocknumfdlg(TListWindow &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
