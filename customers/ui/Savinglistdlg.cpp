/*
 * Lists the stored top-ups with their members. The totals of the shown rows sit in two labels
 * under the grid, and a title band sits above it. listConfig gives the window two statements from
 * StoredValue, deletion by ID through StoredValue::remove, and a report whose amount columns are
 * formatted as yuan and summed. The constructor places the band and footers, then recomputes the
 * footers on every model reset.
 */
#include "Savinglistdlg.h"

#include "DisplayFormat.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Savinglistfinddlg.h"
#include "StoredValue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These two formats serve both the footer labels and the report totals, so the screen and the
// printout word their sums alike.
const QString AmountFormat = u"总计充值金额: 0.00元"_s;
const QString BonusFormat = u"总计奖励金额0.00元"_s;

QString yuan(const QSqlRecord &r, const QString &field)
{
    return DisplayFormat::yuan(r.value(field));
}

ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"savinglistdlg"_s;
    c.caption = u" 充值明细"_s;
    c.table = u"充值表"_s;
    // Both statements come from the same builder and differ only in its flag.
    c.openStatement = StoredValue::listStatement(false);
    c.fullStatement = StoredValue::listStatement(true);
    c.columns = {{u"ID"_s, u"ID"_s, 60},
                 {u"充值日期"_s, u"充值日期"_s, 100, K::Date},
                 {u"充值金额"_s, u"充值金额"_s, 100, K::Money, u"0.00"_s},
                 {u"奖励金额"_s, u"奖励金额"_s, 100, K::Money, u"0.00"_s},
                 {u"奖励积分"_s, u"奖励积分"_s, 80, K::Number},
                 {u"会员编号"_s, u"会员编号"_s, 100},
                 {u"顾客名"_s, u"顾客名"_s, 110},
                 {u"性别"_s, u"性别"_s, 50},
                 {u"操作员"_s, u"操作员"_s, 100}};
    c.commands = {
        {R::Find, u"ToolButton1"_s, u"查询"_s,
         [](TListWindow &w) {
             if (auto *list = qobject_cast<Tsavinglistdlg *>(&w))
                 list->ToolButton1Click();
         }},
        {R::Refresh, u"ToolButton2"_s, u"显示全部"_s},
        {R::Delete, u"ToolButton8"_s, u"删除"_s, {}, true},
        {R::Excel, u"ToolButton4"_s, u"Excel导出"_s, {}, true},
        {R::Print, u"ToolButton5"_s, u"打印报表"_s},
        {R::Exit, u"ToolButton7"_s, u"退出"_s, {}, true},
    };
    c.emptyDeleteMessage = Prompter::Message::warning(u"数据为空，没有可以删除的对象！"_s);
    c.deleteQuestion = Prompter::Message::question(u"您确信要删除次条记录吗？"_s);
    c.keyColumns = {u"ID"_s};
    // Removes the top-up by its ID. Returning no message means nothing more is shown for the
    // deleted row.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        StoredValue::remove(db, row.value(u"ID"_s).toLongLong());
        return std::nullopt;
    };
    c.afterDelete = ListWindowConfig::AfterDelete::Full;
    c.exportName = u"会员充值明细"_s;

    ReportForm r;
    r.title = u"会员充值明细"_s;
    r.columns = {{u"ID"_s, u"ID"_s},
                 {u"充值日期"_s, u"充值日期"_s, K::Date, QString(), 2},
                 {u"充值金额"_s, u"充值金额"_s, K::Text, QString(), 2,
                  [](const QSqlRecord &row) { return yuan(row, u"充值金额"_s); }},
                 {u"奖励金额"_s, u"奖励金额"_s, K::Text, QString(), 2,
                  [](const QSqlRecord &row) { return yuan(row, u"奖励金额"_s); }},
                 {u"奖励积分"_s, u"奖励积分"_s, K::Number},
                 {u"会员编号"_s, u"会员编号"_s, K::Text, QString(), 2},
                 {u"顾客名"_s, u"顾客名"_s, K::Text, QString(), 2},
                 {u"性别"_s, u"性别"_s},
                 {u"操作员"_s, u"操作员"_s, K::Text, QString(), 2}};
    // Each total sums one column and is shown with the matching format.
    r.totals = {{ReportTotal::Kind::Sum, u"充值金额"_s, 2, AmountFormat},
                {ReportTotal::Kind::Sum, u"奖励金额"_s, 3, BonusFormat}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

Tsavinglistdlg::Tsavinglistdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(), parent)
{
    // The grid's footer: the sums of the rows shown.
    AmountFooter = new QLabel(this);
    AmountFooter->setObjectName(u"AmountFooter"_s);
    BonusFooter = new QLabel(this);
    BonusFooter->setObjectName(u"BonusFooter"_s);
    auto *footer = new QHBoxLayout;
    footer->addSpacing(160);
    footer->addWidget(AmountFooter);
    footer->addSpacing(40);
    footer->addWidget(BonusFooter);
    footer->addStretch();
    // The grid's band over its columns.
    auto *band = new QLabel(u"会员充值明细"_s, this);
    band->setObjectName(u"Band1"_s);
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    // The band and footers are placed only when the window's layout is a vertical box; the band
    // goes directly above the grid. With any other layout the labels are still created and filled
    // but are not laid out.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(box->indexOf(grid()), band);
        box->addLayout(footer);
    }
    connect(model(), &QAbstractItemModel::modelReset, this, &Tsavinglistdlg::updateFooters);
    updateFooters();
}

void Tsavinglistdlg::updateFooters()
{
    // For example, rows with amounts 100 and 200 and bonuses 10 and 20 give 300 and 30 in the two
    // formats.
    Money amount, bonus;
    for (int row = 0; row < model()->rowCount(); ++row) {
        amount += Money::fromVariant(model()->value(row, u"充值金额"_s));
        bonus += Money::fromVariant(model()->value(row, u"奖励金额"_s));
    }
    AmountFooter->setText(DisplayFormat::apply(amount, AmountFormat));
    BonusFooter->setText(DisplayFormat::apply(bonus, BonusFormat));
}

void Tsavinglistdlg::ToolButton1Click()
{
    Tsavinglistfinddlg finder(*this);
    finder.exec();
}
