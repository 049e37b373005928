/*
 * Describes the dish search to the shared finder window: the dish table ordered by dish number,
 * three text fields, and a price range. It also adds unit, big and small category choices, each
 * filled by a query on its own list table, ordered by ID.
 */
#include "FindMdlg.h"

#include "AppContext.h"
#include "MInputdlg.h"

using namespace Qt::StringLiterals;

FinderConfig TFindMdlg::config()
{
    using Kind = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"FindMdlg"_s;
    f.caption = u"菜品查询"_s;
    f.table = u"菜品"_s;
    f.order = u"菜品编号"_s;
    // In each Choice entry, the three empty braces take the slots that the price range fills with
    // its second entry, its joining word and its unit. The list query follows them.
    f.fields = {{u"菜品编号"_s, u"菜品编号"_s, Kind::Text, u"Edit1"_s},
                {u"菜品全名"_s, u"菜品全名"_s, Kind::Text, u"Edit2"_s},
                {u"菜品简称"_s, u"菜品简称"_s, Kind::Text, u"Edit3"_s},
                {u"单位"_s,
                 u"单    位"_s,
                 Kind::Choice,
                 u"ComboBox1"_s,
                 {},
                 {},
                 {},
                 u"select 单位 from 菜品单位 order by ID"_s},
                {u"大类"_s,
                 u"大    类"_s,
                 Kind::Choice,
                 u"ComboBox2"_s,
                 {},
                 {},
                 {},
                 u"select 类型 from 菜品大类 order by ID"_s},
                {u"小类"_s,
                 u"小    类"_s,
                 Kind::Choice,
                 u"ComboBox3"_s,
                 {},
                 {},
                 {},
                 u"select 小类 from 菜品小类 order by ID"_s},
                // Whole numbers only: the bounds take digits, as the menu's prices are typed.
                {u"单价"_s, u"单    价"_s, Kind::NumberRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s}};
    // With this off, the window stays open when a search finds nothing.
    f.closeOnEmptyResult = false;
    f.clearListFirst = true;
    f.modal = false;
    return f;
}

// Every behaviour comes from the base window; this class adds only its config().
TFindMdlg::TFindMdlg(AppContext &context, TMInputdlg &list, QWidget *parent)
    : TFinderWindow(context.ADOConnection1(), context.services().prompter, config(), list, parent)
{
}
