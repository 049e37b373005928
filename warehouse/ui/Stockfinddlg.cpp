/*
 * Describes the stock search that the transfer and issue dialogs open over 库存表. Each field maps a
 * column to a caption, a kind and its widget names; range kinds name a from widget and a to
 * widget, and choice fields carry the select statement for their names. The generic finder builds
 * the window from this and sends its statement to the opener's list.
 */
#include "Stockfinddlg.h"

#include "Services.h"

using namespace Qt::StringLiterals;

FinderConfig Tstockfinddlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"stockfinddlg"_s;
    f.caption = u"库存查询"_s;
    f.table = u"库存表"_s;
    f.order = u"ID"_s;
    f.fields
        = {{u"货名"_s, u"物品名称"_s, K::Choice, u"ComboBox1"_s, {}, {}, {}, u"select 货名 from 库存表 order by ID"_s},
           {u"货品类型"_s,
            u"物品类型"_s,
            K::Choice,
            u"ComboBox2"_s,
            {},
            {},
            {},
            u"select 物品类型 from 物品类型 order by ID"_s},
           {u"经手人"_s, u"经 手 人"_s, K::Text, u"Edit1"_s},
           {u"进货单价"_s, u"物品单价"_s, K::FractionRange, u"Edit2"_s, u"Edit3"_s},
           {u"总价值"_s, u"总 金 额"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s},
           {u"存货数量"_s, u"入库数量"_s, K::FractionRange, u"Edit6"_s, u"Edit7"_s},
           {u"入库时间"_s, u"入库日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s},
           {u"存货库房"_s,
            u"存储库房"_s,
            K::Choice,
            u"ComboBox3"_s,
            {},
            {},
            {},
            u"select 库房名 from 库房 order by ID"_s}};
    f.findName = u"BitBtn2"_s;
    f.findCaption = u"查询"_s;
    f.clearName = u"BitBtn1"_s;
    f.clearCaption = u"清空条件"_s;
    f.exitName = u"BitBtn3"_s;
    f.exitCaption = u"取消"_s;
    // Without a condition the opener's list keeps its rows.
    f.clearListFirst = false;
    return f;
}

// The finder uses the shared connection and prompter; Mode is kept exactly as passed.
Tstockfinddlg::Tstockfinddlg(Services &services, SearchTarget &opener, const QString &mode, QWidget *parent)
    : TFinderWindow(services.ADOConnection1, services.prompter, finderConfig(), opener, parent), Mode(mode)
{
}
