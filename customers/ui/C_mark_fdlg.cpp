/*
 * Builds a search dialog over the 积分兑换 table by filling a FinderConfig and handing it, with the
 * owning redemption list, to TFinderWindow. Each field entry gives a label, a column, the kind of
 * condition and the widget names, with a second widget for ranges. The two Choice fields take
 * their options from the select statements listed with them.
 */
#include "C_mark_fdlg.h"

#include "C_mark_listdlg.h"

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"c_mark_fdlg"_s;
    f.caption = u"积分兑换查询"_s;
    f.table = u"积分兑换"_s;
    f.order = u"ID desc"_s;
    f.fields = {
        {u"会员编号"_s, u"会员编号"_s, K::Text, u"Edit1"_s},
        {u"会员姓名"_s, u"会员姓名"_s, K::Text, u"Edit3"_s},
        {u"会员类型"_s, u"类型"_s, K::Choice, u"ComboBox1"_s, {}, {}, {}, u"select 类型 from 顾客类型 order by 编号"_s},
        {u"使用积分"_s, u"使用积分"_s, K::NumberRange, u"Edit5"_s, u"Edit6"_s},
        {u"兑换日期"_s, u"兑换日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s},
        {u"兑换说明"_s,
         u"兑换说明"_s,
         K::Choice,
         u"ComboBox2"_s,
         {},
         {},
         {},
         u"select 兑换说明 from 兑换说明 order by ID"_s}};
    f.findCaption = u"查询"_s;
    f.exitCaption = u"取消"_s;
    f.closeOnEmptyResult = true;
    f.fieldWidth = 180;
    return f;
}

} // namespace

Tc_mark_fdlg::Tc_mark_fdlg(Tc_mark_listdlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
