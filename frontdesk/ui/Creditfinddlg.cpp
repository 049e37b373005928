/*
 * Builds the search form for credit bills and opens it over the credit settlement window.
 * finderConfig lists the searchable fields: text boxes, choice boxes filled by their own queries,
 * an amount range and a date range. The settlement window supplies the database and prompter, and
 * is passed both as the list and as the parent pointer.
 */
#include "Creditfinddlg.h"

#include "Checkdlg.h"
#include "CreditSettlement.h"

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"creditfinddlg"_s;
    f.caption = u"挂帐查询"_s;
    f.table = CreditSettlement::source();
    f.order = CreditSettlement::Order;
    // The Choice entries carry, as their last element, the query that fills their list. The range
    // entries name two widgets, one for each end of the range.
    f.fields
        = {{u"顾客名"_s, u"顾客姓名"_s, K::Text, u"Edit1"_s},
           {u"联系电话"_s, u"联系电话"_s, K::Text, u"Edit2"_s},
           {u"类型"_s, u"客户类型"_s, K::Choice, u"Edit3"_s, {}, {}, {}, u"select 类型 from 顾客类型 order by 类型"_s},
           {u"收银员"_s,
            u"当日收银员"_s,
            K::Choice,
            u"ComboBox1"_s,
            {},
            {},
            {},
            u"select 姓名 from 管理员设置 order by 编号"_s},
           {u"工作单位"_s, u"工作单位"_s, K::Text, u"Edit6"_s},
           {u"单号"_s, u"单    号"_s, K::Text, u"Edit9"_s},
           {u"挂帐金额"_s, u"挂帐金额"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
           {u"挂帐日期"_s, u"挂帐日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"到"_s}};
    // The finder stays open when a search finds nothing, and the list is cleared before new
    // results arrive.
    f.closeOnEmptyResult = false;
    f.clearListFirst = true;
    // No condition lists every credit, in the order they were recorded.
    f.emptySearchListsAll = true;
    return f;
}

} // namespace

Tcreditfinddlg::Tcreditfinddlg(Tcheckdlg &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
