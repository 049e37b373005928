/*
 * Builds the finder for the top-up list. It searches the StoredValue list source with text
 * conditions on member number and name, and range conditions on date, amount and bonus. Results
 * are ordered newest date first, with ID breaking ties so that same-day top-ups keep a fixed
 * order.
 */
#include "Savinglistfinddlg.h"

#include "Savinglistdlg.h"
#include "StoredValue.h"

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"savinglistfinddlg"_s;
    f.caption = u"充值明细查询"_s;
    f.table = StoredValue::listSource();
    f.order = u"充值日期 desc, ID desc"_s;
    // The 顾客名 column is searched through a field captioned 会员名称. The money ranges read "from 至
    // to", each followed by the unit 元.
    f.fields = {{u"会员编号"_s, u"会员编号"_s, K::Text, u"Edit1"_s},
                {u"顾客名"_s, u"会员名称"_s, K::Text, u"Edit2"_s},
                {u"充值日期"_s, u"充值日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s},
                {u"充值金额"_s, u"充值金额"_s, K::NumberRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
                {u"奖励金额"_s, u"奖励金额"_s, K::NumberRange, u"Edit3"_s, u"Edit6"_s, u"至"_s, u"元"_s}};
    f.findName = u"BitBtn1"_s;
    f.findCaption = u"查找"_s;
    f.exitName = u"BitBtn2"_s;
    f.exitCaption = u"退出"_s;
    f.clearName = u"BitBtn3"_s;
    f.clearCaption = u"清空"_s;
    f.closeOnEmptyResult = false;
    // Together with closeOnEmptyResult this configures how the list and the finder behave around a
    // search. The exact effect is up to TFinderWindow.
    f.clearListFirst = true;
    return f;
}

} // namespace

Tsavinglistfinddlg::Tsavinglistfinddlg(Tsavinglistdlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
