/*
 * Sets up a TFinderWindow for 客户回访 that searches by customer name text, a sex choice and a visit
 * date range.
 */
#include "Visitfdlg.h"

#include "Visitdlg.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"visitfdlg"_s;
    f.caption = u"客户回访纪录查询"_s;
    f.table = u"客户回访"_s;
    f.order = u"ID"_s;
    f.fields = {{u"客户名"_s, u"顾客名称"_s, K::Text, u"Edit1"_s},
                {u"性别"_s, u"性别"_s, K::Choice, u"ComboBox1"_s},
                {u"回访日期"_s, u"回访日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s}};
    f.findName = u"BitBtn1"_s;
    f.findCaption = u"查找"_s;
    f.exitName = u"BitBtn2"_s;
    f.exitCaption = u"退出"_s;
    f.clearName = u"BitBtn3"_s;
    f.clearCaption = u"清空"_s;
    f.closeOnEmptyResult = false;
    f.clearListFirst = true;
    return f;
}

} // namespace

Tvisitfdlg::Tvisitfdlg(Tvisitdlg &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
    // The base creates ComboBox1 from the sex field. Here it gets its two items and is left
    // unselected with empty text, so no sex condition applies until one is picked.
    auto *sex = findChild<QComboBox *>(u"ComboBox1"_s);
    sex->addItems({u"男"_s, u"女"_s});
    sex->setCurrentIndex(-1);
    sex->setEditText(QString());
}
