/*
 * The search window for attendance rows. It opens over 考勤表 in the list's order, and its entries
 * come from five FinderConfig fields: employee number, name, a shift choice filled from 班次设置, a
 * status choice tied to no column, and a date range. The constructor fills the status combo from
 * AttendanceRecords::statuses(). filter() reads each entry back by its object name and builds the
 * conditions with AttendanceRecords::searchFilter. The window stays open when a search finds
 * nothing, and the list is cleared before each search.
 */
#include "Worklistfinddlg.h"

#include "AttendanceRecords.h"
#include "DateEntry.h"
#include "SearchFilter.h"
#include "Worklistdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

FinderConfig Tworklistfinddlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig c;
    c.objectName = u"worklistfinddlg"_s;
    c.caption = u"考勤明细查询"_s;
    c.table = AttendanceRecords::Table;
    c.order = AttendanceRecords::listOrder();
    // The conditions themselves come from filter(); the fields give the entries in the window's order.
    c.fields = {
        {u"员工编号"_s, u"员工编号"_s, K::Text, u"Edit1"_s},
        {u"姓名"_s, u"员工姓名"_s, K::Text, u"Edit2"_s},
        {u"班次"_s, u"当班班次"_s, K::Choice, u"ComboBox2"_s, {}, {}, {}, u"select * from 班次设置"_s},
        {QString(), u"当班状态"_s, K::Choice, u"ComboBox1"_s},
        {u"当班日期"_s, u"当班日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s},
    };
    c.clearName = u"BitBtn1"_s;
    c.clearCaption = u"清空条件"_s;
    c.findName = u"BitBtn2"_s;
    c.findCaption = u"查询"_s;
    c.exitName = u"BitBtn3"_s;
    c.exitCaption = u"取消"_s;
    c.closeOnEmptyResult = false;
    c.clearListFirst = true;
    return c;
}

Tworklistfinddlg::Tworklistfinddlg(Tworklistdlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
    // findChild locates entries by the object names given in finderConfig; renaming one there
    // breaks this lookup and those in filter().
    auto *status = findChild<QComboBox *>(u"ComboBox1"_s);
    status->addItems(AttendanceRecords::statuses());
    // No status is chosen and the text is emptied, so filter() reads an empty status until the
    // user picks one.
    status->setCurrentIndex(-1);
    status->setEditText(QString());
}

SearchFilter Tworklistfinddlg::filter() const
{
    AttendanceRecords::Search s;
    s.number = findChild<QLineEdit *>(u"Edit1"_s)->text();
    s.name = findChild<QLineEdit *>(u"Edit2"_s)->text();
    s.shift = findChild<QComboBox *>(u"ComboBox2"_s)->currentText();
    s.status = findChild<QComboBox *>(u"ComboBox1"_s)->currentText();
    // Both ends of the range pass through DateEntry::dateOf before searchFilter receives them.
    s.from = DateEntry::dateOf(findChild<QDateEdit *>(u"dxDateEdit1"_s));
    s.to = DateEntry::dateOf(findChild<QDateEdit *>(u"dxDateEdit2"_s));
    return AttendanceRecords::searchFilter(s);
}
