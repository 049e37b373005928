#include "CustomerWidgets.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace CustomerWidgets {

QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

QTreeWidget *reportList(QWidget *parent, const QStringList &captions)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(u"ListView1"_s);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->setStyleSheet(u"QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"_s);
    list->setHeaderLabels(captions);
    list->header()->setSectionsClickable(false);
    return list;
}

} // namespace CustomerWidgets
