/*
 * The pickable stock list. fill remembers its statement and values so that reload can run them
 * again. Every line stores its row ID under IdRole, and tickedId and itemOf work from that ID.
 * keepOneTick, connected to itemChanged, unticks every other line whenever one is ticked.
 * m_ticking keeps it from reacting to its own unticking.
 */
#include "StockListView.h"

#include "Database.h"
#include "DisplayFormat.h"
#include "Money.h"
#include "StockMoves.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

constexpr int IdRole = Qt::UserRole;

} // namespace

const QStringList StockListView::Captions{u"ID"_s,       u"货品名称"_s, u"货品类型"_s, u"存货数量"_s, u"存货单位"_s,
                                          u"进货单价"_s, u"总价值"_s,   u"所属部门"_s, u"入库时间"_s};

StockListView::StockListView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(u"ListView1"_s);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setStyleSheet(u"QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"_s);
    setHeaderLabels(Captions);
    header()->setSectionsClickable(false);
    // One width per entry of Captions. The loop runs over Captions.size(), so both must keep nine
    // entries.
    const int widths[] = {70, 130, 90, 80, 70, 80, 90, 90, 100};
    for (int c = 0; c < Captions.size(); ++c)
        setColumnWidth(c, widths[c]);
    // itemChanged fires for any change to an item, which is why keepOneTick checks the column and
    // the check state first.
    connect(this, &QTreeWidget::itemChanged, this, &StockListView::keepOneTick);
}

void StockListView::clearRows()
{
    // Signals are blocked, so clearing never reaches keepOneTick.
    const QSignalBlocker quiet(this);
    clear();
}

int StockListView::fill(Database &db, const QString &sql, const QVariantList &values)
{
    // The statement is stored before it runs, so a failing fill leaves the list empty with the new
    // statement remembered.
    m_sql = sql;
    m_values = values;
    clearRows();
    const std::vector<QSqlRecord> rows = db.rows(sql, values);
    // Signals stay off while lines are built and added in one batch.
    const QSignalBlocker quiet(this);
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (const QSqlRecord &r : rows) {
        const qint64 id = r.value(u"ID"_s).toLongLong();
        // The table's 货名 fills the "货品名称" column, and 存货库房 fills "所属部门".
        auto *item = new QTreeWidgetItem(QStringList{
            QString::number(id),
            r.value(u"货名"_s).toString(),
            r.value(u"货品类型"_s).toString(),
            StockMoves::quantityText(r.value(u"存货数量"_s).toDouble()),
            r.value(u"存货单位"_s).toString(),
            DisplayFormat::number(Money::fromVariant(r.value(u"进货单价"_s)), u"0.00"_s),
            DisplayFormat::number(Money::fromVariant(r.value(u"总价值"_s)), u"0.00"_s),
            r.value(u"存货库房"_s).toString(),
            DisplayFormat::text(r.value(u"入库时间"_s), GridColumn::Kind::Date),
        });
        item->setData(0, IdRole, id);
        // The flags leave out ItemIsEditable; a line can be selected and ticked but not edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Quantity, unit price and total value are right-aligned.
        for (int c : {3, 5, 6})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    addTopLevelItems(items);
    return int(items.size());
}

int StockListView::reload(Database &db)
{
    // The ticked ID is read before fill clears the lines. Here signals are not blocked, so ticking
    // the line again passes through keepOneTick, which finds nothing else ticked.
    const qint64 ticked = tickedId();
    const int n = fill(db, m_sql, m_values);
    if (QTreeWidgetItem *item = itemOf(ticked))
        item->setCheckState(0, Qt::Checked);
    return n;
}

qint64 StockListView::idOf(const QTreeWidgetItem *item)
{
    // Gives 0 for a null item, the same value that tickedId uses for "none".
    return item ? item->data(0, IdRole).toLongLong() : 0;
}

QTreeWidgetItem *StockListView::itemOf(qint64 id) const
{
    // IDs of 0 or less never match a line, so itemOf(tickedId()) is null when nothing is ticked.
    if (id <= 0)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (idOf(topLevelItem(i)) == id)
            return topLevelItem(i);
    return nullptr;
}

qint64 StockListView::tickedId() const
{
    // Returns the first ticked line; keepOneTick keeps any others from staying ticked.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked)
            return idOf(topLevelItem(i));
    return 0;
}

void StockListView::keepOneTick(QTreeWidgetItem *item, int column)
{
    // Example: when row B is ticked while row A is ticked, the change on B unticks A. The change
    // then reported for A returns here, both because m_ticking is set and because A is no longer
    // Checked.
    if (m_ticking || column != 0 || item->checkState(0) != Qt::Checked)
        return;
    // The row just ticked is the one meant: every other tick goes.
    m_ticking = true;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem *other = topLevelItem(i); other != item && other->checkState(0) != Qt::Unchecked)
            other->setCheckState(0, Qt::Unchecked);
    m_ticking = false;
}
