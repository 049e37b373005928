/*
 * Configures the list window for stored cash settlements: the grid columns, the record toolbar,
 * the find and clean-up commands, the money total and the printed report. Table, order, statement
 * and clean-up mode all come from ShiftRecords for Settlements, so the list, its search and its
 * clean-up work on the same records.
 */
#include "Reckoninglistdlg.h"

#include "DisplayFormat.h"
#include "Money.h"
#include "Reckfinddlg.h"
#include "ShiftRecords.h"
#include "Shiftcleardlg.h"

using namespace Qt::StringLiterals;

namespace {

// The same format is used for the window's total and for the printed total.
const QString TotalFormat = u"总额: 0.00元"_s;

ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using Kind = ShiftRecords::Kind;
    ListWindowConfig c;
    c.objectName = u"reckoninglistdlg"_s;
    c.caption = u"结款记录明细"_s;
    c.table = ShiftRecords::table(Kind::Settlements);
    c.order = ShiftRecords::order(Kind::Settlements);
    c.fullStatement = ShiftRecords::listStatement(Kind::Settlements);
    c.columns = {{u"序号"_s, u"序号"_s, 70},
                 {u"当班收款机"_s, u"结款收银机号"_s, 110},
                 {u"结款时当班收银员"_s, u"结款时当班收银员"_s, 130},
                 {u"结款人"_s, u"结款人"_s, 90},
                 {u"结款日期"_s, u"结款日期"_s, 100, K::Date},
                 {u"结款时间"_s, u"结款时间"_s, 90},
                 {u"当班与交班编号"_s, u"当班与交班编号"_s, 120},
                 {u"结款金额"_s, u"结款金额"_s, 100, K::Money, u"0.00"_s}};
    c.toolbar = ListWindowConfig::Toolbar::Records;
    // The find command runs only when the window really is a Treckoninglistdlg; on another window
    // it does nothing.
    c.findCommand = [](TListWindow &w) {
        if (auto *d = qobject_cast<Treckoninglistdlg *>(&w))
            d->ToolButton5Click();
    };
    c.cleanUpCommand = [](TListWindow &w) { Tshiftcleardlg::open(w, ShiftRecords::modeOf(Kind::Settlements)); };
    c.band = u"借款明细"_s;
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"结款金额"_s, TotalFormat};
    // Rows are told apart by 序号.
    c.keyColumns = {u"序号"_s};
    c.exportName = c.caption;

    ReportForm r;
    r.title = u"结款明细表"_s;
    // The printed columns list 结款人 before the cashier on duty, unlike the grid. The amount column
    // has no caption and prints through DisplayFormat::yuan. The total's 6 is this seventh
    // column's zero-based index, so the sum of 结款金额 sits under the amounts.
    r.columns = {{u"序号"_s, u"序号"_s},
                 {u"当班收款机"_s, u"结款收银机号"_s},
                 {u"结款人"_s, u"结款人"_s},
                 {u"结款时当班收银员"_s, u"结款时当班收银员"_s},
                 {u"结款日期"_s, u"结款日期"_s, K::Date},
                 {u"结款时间"_s, u"结款时间"_s},
                 {QString(), u"结款金额"_s, K::Text, QString(), 1,
                  [](const QSqlRecord &row) -> QString { return DisplayFormat::yuan(row.value(u"结款金额"_s)); }}};
    r.totals = {{ReportTotal::Kind::Sum, u"结款金额"_s, 6, TotalFormat}};
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

Treckoninglistdlg::Treckoninglistdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(), parent)
{
}

void Treckoninglistdlg::ToolButton5Click()
{
    // The search opens modally over this window, and its conditions replace the list's rows.
    Treckfinddlg finder(*this);
    finder.exec();
}
