/*
 * Builds the search window for the shift table. finderConfig describes each searchable column and
 * the widgets that edit it. TFinderWindow runs the search against the list window's database and
 * hands the result to that list.
 */
#include "Shiftfinddlg.h"

#include "ListWindow.h"
#include "ShiftRecords.h"

using namespace Qt::StringLiterals;

namespace {

// Fills the 收银员 choice with the operator names, in the order of their 编号.
const QString Operators = u"select 姓名 from 管理员设置 order by 编号"_s;

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"shiftfinddlg"_s;
    f.caption = u"交班纪录查询"_s;
    f.table = ShiftRecords::table(ShiftRecords::Kind::Shifts);
    f.order = ShiftRecords::order(ShiftRecords::Kind::Shifts);
    // The number entries take digits only.
    f.fields = {{u"编号"_s, u"编    号"_s, K::Text, u"Edit1"_s},
                {u"收银员"_s, u"收 银 员"_s, K::Choice, u"ComboBox1"_s, {}, {}, {}, Operators},
                {u"客户机编号"_s, u"收银机名"_s, K::Text, u"Edit3"_s},
                {u"当班营利额"_s, u"营利金额"_s, K::NumberRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
                {u"开单数"_s, u"开单数目"_s, K::NumberRange, u"Edit6"_s, u"Edit7"_s, u"至"_s},
                {u"提款金额"_s, u"提款金额"_s, K::NumberRange, u"Edit8"_s, u"Edit11"_s, u"至"_s, u"元"_s},
                {u"当班日期"_s, u"当班日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"到"_s}};
    return f;
}

} // namespace

// The list window is both the search's target and the dialog's parent.
Tshiftfinddlg::Tshiftfinddlg(TListWindow &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
