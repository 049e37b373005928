/*
 * Builds a query dialog over 员工信息 with five search fields, set up to clear the staff list first
 * and to close on an empty result. The constructor then fills the two choice boxes, which it finds
 * by the object names given in the settings.
 */
#include "Employeefinddlg.h"

#include "EmployeeStore.h"
#include "Employeedlg.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"employeefinddlg"_s;
    f.caption = u"输入员工信息查询条件"_s;
    f.table = u"员工信息"_s;
    f.order.clear(); // the rows found come in the database's order
    f.fields = {{u"编号"_s, u"员工编号"_s, K::Text, u"Edit1"_s},
                {u"姓名"_s, u"员工姓名"_s, K::Text, u"Edit2"_s},
                {u"性别"_s, u"员工性别"_s, K::Choice, u"ComboBox1"_s},
                {u"类型"_s, u"员工职务"_s, K::Choice, u"ComboBox2"_s},
                {u"联系方式"_s, u"联系电话"_s, K::Text, u"Edit4"_s}};
    f.findName = u"BitBtn1"_s;
    f.findCaption = u"查询"_s;
    f.exitName = u"BitBtn2"_s;
    f.exitCaption = u"取消"_s;
    f.clearName = u"BitBtn3"_s;
    f.clearCaption = u"清空"_s;
    f.closeOnEmptyResult = true;
    f.clearListFirst = true;
    return f;
}

void fixedItems(QComboBox *box, const QStringList &items)
{
    box->addItems(items);
    // No item is selected and the text is empty, so the box starts blank and not on its first
    // item.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

} // namespace

Temployeefinddlg::Temployeefinddlg(Temployeedlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
    // Only the fixed duties are offered; any other one can be typed.
    fixedItems(findChild<QComboBox *>(u"ComboBox1"_s), EmployeeStore::sexes());
    fixedItems(findChild<QComboBox *>(u"ComboBox2"_s), EmployeeStore::fixedDuties());
}
