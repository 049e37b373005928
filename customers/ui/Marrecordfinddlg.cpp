/*
 * Builds the points record finder from a configuration: five conditions over 积分记录, with results
 * ordered newest date first. The list window is passed both as the window the finder works on and
 * as its parent.
 */
#include "Marrecordfinddlg.h"

#include "Markrecorddlg.h"

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"marrecordfinddlg"_s;
    f.caption = u"积分记录查询"_s;
    f.table = u"积分记录"_s;
    f.order = u"日期 desc"_s;
    // The customer type choice takes its entries from the 顾客类型 table in 编号 order. The date
    // condition spans two date edits joined by the "---到---" caption.
    f.fields = {{u"顾客编号"_s, u"顾客编号"_s, K::Text, u"Edit1"_s},
                {u"顾客类型"_s,
                 u"顾客类型"_s,
                 K::Choice,
                 u"ComboBox1"_s,
                 {},
                 {},
                 {},
                 u"select 类型 from 顾客类型 order by 编号"_s},
                {u"顾客姓名"_s, u"顾客姓名"_s, K::Text, u"Edit6"_s},
                {u"积分来源"_s, u"积分来源"_s, K::Text, u"Edit3"_s},
                {u"日期"_s, u"日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"---到---"_s}};
    f.findCaption = u"查找"_s;
    f.exitCaption = u"退出"_s;
    f.closeOnEmptyResult = false;
    f.fieldWidth = 180;
    return f;
}

} // namespace

Tmarrecordfinddlg::Tmarrecordfinddlg(Tmarkrecorddlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
