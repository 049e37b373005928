#pragma once

#include "Bast.h"

class QAbstractItemView;

// The hit test of a list or tree view for TBast::IsOnStateIcon. Points are in the coordinates of the
// view's viewport, where its mouse events arrive.
class ItemViewHitTest : public ListViewHitTest {
public:
    explicit ItemViewHitTest(const QAbstractItemView &view) : m_view(view) { }
    Part partAt(int x, int y) const override;

private:
    const QAbstractItemView &m_view;
};
