/*
 * Describes the settlement search as a FinderConfig and opens it over the settlement list window.
 * Its table and order come from ShiftRecords for Settlements, so the search reads the same table
 * as the list. There are six fields: the number, the person who settled and the till are free
 * text, the cashier on duty is a choice filled by its own query of names, and the amount and the
 * date are ranges.
 */
#include "Reckfinddlg.h"

#include "ListWindow.h"
#include "ShiftRecords.h"

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"reckfinddlg"_s;
    f.caption = u"结款纪录查询"_s;
    f.table = ShiftRecords::table(ShiftRecords::Kind::Settlements);
    f.order = ShiftRecords::order(ShiftRecords::Kind::Settlements);
    f.fields = {{u"序号"_s, u"序    号"_s, K::Text, u"Edit1"_s},
                {u"结款人"_s, u"结 款 人"_s, K::Text, u"Edit2"_s},
                {u"结款时当班收银员"_s,
                 u"结款时当班收银员"_s,
                 K::Choice,
                 u"ComboBox1"_s,
                 {},
                 {},
                 {},
                 u"select 姓名 from 管理员设置 order by 编号"_s},
                {u"当班收款机"_s, u"收银机名"_s, K::Text, u"Edit3"_s},
                {u"结款金额"_s, u"结款金额"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s, u"---至---"_s, u"元"_s},
                {u"结款日期"_s, u"结款日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"---到---"_s}};
    // The amounts take any key; a text that is not a number is refused when searching.
    f.fields[4].numberKeysOnly = false;
    return f;
}

} // namespace

// The list window supplies the database and the prompter and is the parent, so the found rows
// replace its rows.
Treckfinddlg::Treckfinddlg(TListWindow &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
