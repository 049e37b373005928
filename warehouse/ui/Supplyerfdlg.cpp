/*
 * Builds the supplier finder from a fixed setup: the 供货商 table in ID order, with three text
 * conditions on the name, contact and remark fields. It opens over the supplier list, using that
 * list's database and prompter.
 */
#include "Supplyerfdlg.h"

#include "Supplyerlistdlg.h"

using namespace Qt::StringLiterals;

FinderConfig Tsupplyerfdlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"supplyerfdlg"_s;
    f.caption = u"供货商查询"_s;
    f.table = u"供货商"_s;
    f.order = u"ID"_s;
    f.fields = {{u"单位名"_s, u"单位名称"_s, K::Text, u"Edit4"_s},
                {u"联系人"_s, u"联 系 人"_s, K::Text, u"Edit5"_s},
                {u"备注"_s, u"供货类型"_s, K::Text, u"Edit1"_s}};
    return f;
}

Tsupplyerfdlg::Tsupplyerfdlg(Tsupplyerlistdlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
}
