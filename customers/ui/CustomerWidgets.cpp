/*
 * Builds the widgets the customer windows share and fills the customer info box from the database.
 * customerInfoBox writes the new widgets into the caller's own fields through references and also
 * returns them as a CustomerInfoBox, which showCustomer later takes to set the five labels from
 * one 顾客信息 row. besideGrid moves a window's grid out of its vertical layout into a new row that
 * has a side panel.
 */
#include "CustomerWidgets.h"

#include "Database.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace CustomerWidgets {

QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

// Sorting is turned off and headers can't be clicked, so rows stay in the order they are added.
QTreeWidget *reportList(QWidget *parent, const QStringList &captions)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(u"ListView1"_s);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    // The right and bottom border on every item draws the grid lines between cells.
    list->setStyleSheet(u"QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"_s);
    list->setHeaderLabels(captions);
    list->header()->setSectionsClickable(false);
    return list;
}

QLabel *valueLabel(QWidget *parent, const QString &objectName, int minimumWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setMinimumWidth(minimumWidth);
    // The value can be selected and copied with the mouse but not edited.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Every label is parented on GroupBox1 and placed in a form layout the group owns, each after its
// caption, in the order name, sex, type, phone, mail.
CustomerInfoBox customerInfoBox(QWidget *parent, QGroupBox *&GroupBox1, QLabel *&Label2, QLabel *&Label4,
                                QLabel *&Label6, QLabel *&Label8, QLabel *&Label10)
{
    GroupBox1 = new QGroupBox(u"客户信息"_s, parent);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Label2 = valueLabel(GroupBox1, u"Label2"_s);
    Label4 = valueLabel(GroupBox1, u"Label4"_s);
    Label6 = valueLabel(GroupBox1, u"Label6"_s);
    Label8 = valueLabel(GroupBox1, u"Label8"_s);
    Label10 = valueLabel(GroupBox1, u"Label10"_s);
    auto *form = new QFormLayout(GroupBox1);
    form->setVerticalSpacing(10);
    form->addRow(u"姓    名："_s, Label2);
    form->addRow(u"性    别："_s, Label4);
    form->addRow(u"类    型："_s, Label6);
    form->addRow(u"联系电话："_s, Label8);
    form->addRow(u"电子邮箱："_s, Label10);
    return {GroupBox1, Label2, Label4, Label6, Label8, Label10};
}

void showCustomer(Database &db, const QString &customerNo, const CustomerInfoBox &box)
{
    // The number is trimmed before it is bound, so a number typed with surrounding spaces, such as
    // " 0012 ", is looked up as "0012".
    const auto rows = db.rows(u"select 顾客名, 性别, 类型, 联系电话, 电子邮箱 from 顾客信息 where 顾客编号 = ?"_s,
                              {customerNo.trimmed()});
    if (rows.empty())
        return;
    // Only the first row is shown; each value is trimmed before it goes into its label.
    const QSqlRecord &r = rows.front();
    box.Label2->setText(r.value(u"顾客名"_s).toString().trimmed());
    box.Label4->setText(r.value(u"性别"_s).toString().trimmed());
    box.Label6->setText(r.value(u"类型"_s).toString().trimmed());
    box.Label8->setText(r.value(u"联系电话"_s).toString().trimmed());
    box.Label10->setText(r.value(u"电子邮箱"_s).toString().trimmed());
}

void besideGrid(QWidget &window, QWidget *grid, QWidget *footer, QWidget *side, QWidget *above)
{
    // The window's layout must be a QVBoxLayout that holds `grid`.
    auto *layout = qobject_cast<QVBoxLayout *>(window.layout());
    // removeWidget only takes the grid out of the layout; the widget stays alive and is added
    // again to the new column below.
    layout->removeWidget(grid);
    auto *gridColumn = new QVBoxLayout;
    if (above)
        gridColumn->addWidget(above);
    // Stretch 1 gives the grid the column's spare height, so `above` and `footer` keep their own
    // heights.
    gridColumn->addWidget(grid, 1);
    gridColumn->addWidget(footer);
    auto *sideColumn = new QVBoxLayout;
    sideColumn->addWidget(side);
    // The trailing stretch holds `side` at the top of its column.
    sideColumn->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addLayout(gridColumn, 1);
    row->addLayout(sideColumn);
    // The new row goes at the end of the outer layout with stretch 1, below whatever the layout
    // still holds.
    layout->addLayout(row, 1);
}

} // namespace CustomerWidgets
