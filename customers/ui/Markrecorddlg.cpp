/*
 * Shows the points records as a list window, newest date first, with amounts carrying the yuan
 * sign and a footer of the row count and sums. recordConfig sets the window's columns, commands,
 * delete prompts and printed report. The constructor lays an AmountFormat proxy over the window's
 * record model, so only how the amount column is displayed changes and the stored values stay as
 * read. Each model reset recomputes the footer. The 查询 command reaches ToolButton1Click through
 * onRecords, which runs the finder modally over this window.
 */
#include "Markrecorddlg.h"

#include "AppContext.h"
#include "DisplayFormat.h"
#include "Marrecordfinddlg.h"
#include "Money.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QIdentityProxyModel>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString AmountColumn = u"对应金额"_s;

// "￥,0.00;-￥,0.00"
QString yuan(const Money &m)
{
    // A negative amount is formatted from its absolute value and then prefixed with "-", so the
    // sign stands before "￥" as in the second section of the format above.
    return m.units() < 0 ? u"-"_s + DisplayFormat::apply(Money::fromUnits(-m.units()), u"￥,0.00"_s)
                         : DisplayFormat::apply(m, u"￥,0.00"_s);
}

// The amounts show with the currency sign, as the records are read.
class AmountFormat : public QIdentityProxyModel {
public:
    AmountFormat(RecordListModel *records, QObject *parent) : QIdentityProxyModel(parent), m_records(records)
    {
        setSourceModel(records);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display role of the amount column is rewritten; all other roles and columns
        // pass through unchanged. The column is looked up by name on each call.
        if (role == Qt::DisplayRole && index.column() == m_records->fieldIndex(AmountColumn)) {
            // The identity proxy keeps row numbers, so reading the record model at the same row
            // gives the raw amount behind this cell.
            const QVariant v = m_records->value(index.row(), AmountColumn);
            // A null amount shows as an empty cell rather than as a zero sum.
            return v.isNull() ? QVariant(QString()) : QVariant(yuan(Money::fromVariant(v)));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    RecordListModel *m_records;
};

// The command hands over the base window; if it is not a points record list, the cast gives null
// and nothing happens.
void onRecords(TListWindow &w)
{
    if (auto *list = qobject_cast<Tmarkrecorddlg *>(&w))
        list->ToolButton1Click();
}

ListWindowConfig recordConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"markrecorddlg"_s;
    c.caption = u"积分记录"_s;
    c.table = u"积分记录"_s;
    c.order = u"日期 desc"_s;
    c.gridName = u"DBGridEh1"_s;
    c.columns = {{u"日期"_s, u"日期"_s, 100, K::Date},        {u"顾客编号"_s, u"顾客编号"_s, 90},
                 {u"顾客类型"_s, u"顾客类型"_s, 90},          {u"顾客姓名"_s, u"顾客姓名"_s, 100},
                 {u"积分来源"_s, u"积分来源"_s, 100},         {u"消费单"_s, u"消费单"_s, 110},
                 {AmountColumn, AmountColumn, 110, K::Money}, {u"获得积分"_s, u"获得积分"_s, 80}};
    c.commands = {
        {R::Find, u"ToolButton1"_s, u"查询"_s, onRecords},  {R::Refresh, u"ToolButton2"_s, u"显示全部"_s},
        {R::Delete, u"ToolButton8"_s, u"删除"_s, {}, true}, {R::Excel, u"ToolButton4"_s, u"Excel导出"_s, {}, true},
        {R::Print, u"ToolButton5"_s, u"打印报表"_s},        {R::Exit, u"ToolButton7"_s, u"退出"_s, {}, true},
    };
    // Deleting identifies the row by its id column.
    c.keyColumns = {u"id"_s};
    c.emptyDeleteMessage = Prompter::Message::warning(u"数据为空，没有可以删除的对象！"_s);
    c.deleteQuestion = Prompter::Message::question(u"您确信要删除次条记录吗？"_s);

    ReportForm r;
    r.title = u"积分记录"_s;
    r.columns = {{u"日期"_s, u"日期"_s, K::Date},
                 {u"顾客编号"_s, u"顾客编号"_s},
                 {u"顾客类型"_s, u"顾客类型"_s},
                 {u"顾客姓名"_s, u"顾客姓名"_s},
                 {u"积分来源"_s, u"积分来源"_s},
                 {u"消费单"_s, u"消费单"_s},
                 {AmountColumn, AmountColumn, K::Money, u"0.00"_s},
                 {u"获得积分"_s, u"获得积分"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

Tmarkrecorddlg::Tmarkrecorddlg(AppContext &context, QWidget *parent) : TListWindow(context, recordConfig(), parent)
{
    grid()->setRecordModel(model(), new AmountFormat(model(), this));
    grid()->applyColumns();
    grid()->moveTo(0);

    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    layout()->addWidget(Footer);
    // Only a model reset recomputes the footer; changes signalled in any other way leave it as it
    // was.
    connect(model(), &QAbstractItemModel::modelReset, this, &Tmarkrecorddlg::updateFooter);
    updateFooter();
}

void Tmarkrecorddlg::updateFooter()
{
    // Sums every row in the model. For example, two rows with amounts 10.00 and 5.50 and points 3
    // and 2 give a count of 2, an amount of 15.50 in yuan form and 5 points.
    Money amount;
    qint64 points = 0;
    for (int r = 0; r < rowCount(); ++r) {
        amount += Money::fromVariant(model()->value(r, AmountColumn));
        // A null or non-numeric points value counts as 0.
        points += model()->value(r, u"获得积分"_s).toLongLong();
    }
    Footer->setText(u"合计:"_s + QString::number(rowCount()) + u"条记录        对应金额 "_s + yuan(amount)
                    + u"        获得积分 "_s + QString::number(points));
}

void Tmarkrecorddlg::ToolButton1Click()
{
    // The finder is parented to this window and runs modally, so this returns only once it is
    // closed.
    Tmarrecordfinddlg finder(*this);
    finder.exec();
}
