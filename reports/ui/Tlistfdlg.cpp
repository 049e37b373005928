/*
 * Search dialog for the returned-dish list. finderConfig names the fields and the widgets that
 * hold them, and filter() reads those same widgets by object name, leaving the building of the
 * condition to ReturnedDishes::filter.
 */
#include "Tlistfdlg.h"

#include "DateEntry.h"
#include "ReturnedDishes.h"
#include "Tlistdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

FinderConfig Ttlistfdlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig c;
    c.objectName = u"tlistfdlg"_s;
    c.caption = u"退菜查询"_s;
    c.table = ReturnedDishes::rowsSource();
    c.order = ReturnedDishes::searchOrder();
    // These object names must match the findChild lookups in filter(). If one is renamed,
    // findChild returns null there.
    c.fields = {{u"菜品名称"_s, u"菜品名称"_s, K::Text, u"Edit1"_s},
                {u"所属单号"_s, u"所属单号"_s, K::Text, u"Edit2"_s},
                {u"退菜时间"_s, u"退菜时间"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s},
                {u"退菜原因"_s, u"退菜原因"_s, K::Choice, u"dxPickEdit1"_s, QString(), u"至"_s, QString(),
                 ReturnedDishes::reasonsStatement()}};
    // A search without conditions keeps the list as it is.
    c.clearListFirst = false;
    return c;
}

Ttlistfdlg::Ttlistfdlg(Ttlistdlg &list) : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list) { }

SearchFilter Ttlistfdlg::filter() const
{
    ReturnedDishes::Search s;
    // The texts are passed as they stand and are not trimmed here.
    s.dish = findChild<QLineEdit *>(u"Edit1"_s)->text();
    s.bill = findChild<QLineEdit *>(u"Edit2"_s)->text();
    s.from = DateEntry::dateOf(findChild<QDateEdit *>(u"dxDateEdit1"_s));
    s.to = DateEntry::dateOf(findChild<QDateEdit *>(u"dxDateEdit2"_s));
    s.reason = findChild<QComboBox *>(u"dxPickEdit1"_s)->currentText();
    return ReturnedDishes::filter(s);
}
