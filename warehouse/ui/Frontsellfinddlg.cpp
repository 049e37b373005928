/*
 * Builds the search form for the stock-consumption list and hands it to TFinderWindow, which runs
 * the search against the list it is given. finderConfig is static so the constructor can pass its
 * result to the base before the object exists.
 */
#include "Frontsellfinddlg.h"

#include "StockConsumption.h"

using namespace Qt::StringLiterals;

FinderConfig Tfrontsellfinddlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig c;
    c.objectName = u"frontsellfinddlg"_s;
    c.caption = u"查询"_s;
    c.table = StockConsumption::Table;
    // This is the same order the list window uses, so rows found come back in the list's own
    // order.
    c.order = StockConsumption::searchOrder();
    // Each entry gives the stored field, its caption, the kind of match and the input widget. The
    // range kinds name a second widget for the other end of the range. The choice kinds end with
    // the statement that fills their list.
    c.fields = {
        {u"货品名称"_s, u"名称"_s, K::Text, u"Edit1"_s},
        {u"当班收银员"_s,
         u"收 银 员"_s,
         K::ExactChoice,
         u"ComboBox1"_s,
         {},
         {},
         {},
         u"select 姓名 from 管理员设置 order by 编号"_s},
        {u"销售单价"_s, u"成本单价"_s, K::FractionRange, u"Edit2"_s, u"Edit4"_s},
        {u"销售数量"_s, u"消耗数量"_s, K::FractionRange, u"Edit3"_s, u"Edit5"_s},
        {u"销售日期"_s, u"消耗日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s},
        {u"所属区域"_s,
         u"所属区域"_s,
         K::ExactChoice,
         u"ComboBox2"_s,
         {},
         {},
         {},
         u"select 区域名 from 台位区域设置 order by ID"_s},
        {u"类型"_s,
         u"类    型"_s,
         K::ExactChoice,
         u"ComboBox3"_s,
         {},
         {},
         {},
         u"select 物品类型 from 物品类型 order by ID"_s},
    };
    c.findName = u"BitBtn1"_s;
    c.findCaption = u"查询"_s;
    c.clearName = u"BitBtn2"_s;
    c.clearCaption = u"清空"_s;
    c.exitName = u"BitBtn3"_s;
    c.exitCaption = u"退出"_s;
    return c;
}

Tfrontsellfinddlg::Tfrontsellfinddlg(Database &db, Prompter &prompter, SearchTarget &list, QWidget *parent)
    : TFinderWindow(db, prompter, finderConfig(), list, parent)
{
}
