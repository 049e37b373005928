/*
 * Tells whether a point in a view's viewport falls on an item's check box, on the rest of an item,
 * or on no item. It lays the item out the way its delegate would, then asks the style for the
 * check indicator's rectangle. The two local subclasses only name the protected layout functions
 * of QAbstractItemView and QStyledItemDelegate, so member pointers can call them on the real
 * objects.
 */
#include "ItemViewHitTest.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// The view and the delegate lay an item out with protected functions; these reach them.
struct ViewAccess : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};
struct DelegateAccess : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

} // namespace

ListViewHitTest::Part ItemViewHitTest::partAt(int x, int y) const
{
    const QPoint at(x, y);
    const QModelIndex index = m_view.indexAt(at);
    if (!index.isValid())
        return Part::Nothing;
    // Items that cannot be checked, or that hold no check state, have no box to hit.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !index.data(Qt::CheckStateRole).isValid())
        return Part::Elsewhere;
    // The check box where the delegate draws and clicks it.
    QStyleOptionViewItem option;
    (m_view.*(&ViewAccess::initViewItemOption))(&option);
    option.rect = m_view.visualRect(index);
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(m_view.itemDelegateForIndex(index))) {
        (delegate->*(&DelegateAccess::initStyleOption))(&option, index);
    } else {
        // A delegate of another class gets a minimal option: the indicator flag and the item's
        // state, enough for the style to place the box.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    }
    const QStyle *style = m_view.style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &m_view);
    return box.contains(at) ? Part::StateIcon : Part::Elsewhere;
}
