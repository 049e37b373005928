/*
 * Lists the stored expenses in a TListWindow set up entirely by listConfig. That config covers the
 * expense shift records, their grid columns, a money total, a clean-up command and a printable
 * report. Its find command opens the expense search, seeded with the description phrases that the
 * entry dialog offers.
 */
#include "Expenddlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Expendfinddlg.h"
#include "IniIo.h"
#include "Phrases.h"
#include "SettingsKeys.h"
#include "ShiftRecords.h"
#include "Shiftcleardlg.h"

using namespace Qt::StringLiterals;

namespace {

// Built fresh for each window. A grid column gives the field, the caption and the width, plus a
// kind and a display format where one is given.
ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using Kind = ShiftRecords::Kind;
    ListWindowConfig c;
    c.objectName = u"expenddlg"_s;
    c.caption = u"额外支出明细"_s;
    c.table = ShiftRecords::table(Kind::Expenses);
    c.order = ShiftRecords::order(Kind::Expenses);
    c.fullStatement = ShiftRecords::listStatement(Kind::Expenses);
    c.columns = {{u"入帐编号"_s, u"入帐编号"_s, 80},           {u"支出金额"_s, u"支出金额"_s, 90, K::Money, u"0.00"_s},
                 {u"支出日期"_s, u"支出日期"_s, 100, K::Date}, {u"提款出处"_s, u"提款出处"_s, 90},
                 {u"提款机号"_s, u"提款机号"_s, 90},           {u"提款人"_s, u"提款人"_s, 90},
                 {u"当班收银员"_s, u"当班收银员"_s, 100},      {u"支出说明"_s, u"支出说明"_s, 220}};
    c.toolbar = ListWindowConfig::Toolbar::Records;
    // The command gets the base TListWindow; qobject_cast lets only a Texpenddlg run the search,
    // and any other window is left alone.
    c.findCommand = [](TListWindow &w) {
        if (auto *d = qobject_cast<Texpenddlg *>(&w))
            d->ToolButton5Click();
    };
    // Clean-up opens the shift-clearing dialog in the mode that belongs to expense records.
    c.cleanUpCommand = [](TListWindow &w) { Tshiftcleardlg::open(w, ShiftRecords::modeOf(Kind::Expenses)); };
    c.band = u"支出明细表"_s;
    // Sums the 支出金额 column; the second text is the total's label as it reads at zero.
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"支出金额"_s, u" 总额:0.00元"_s};
    // Rows are identified by their entry number.
    c.keyColumns = {u"入帐编号"_s};
    c.exportName = c.caption;

    ReportForm r;
    r.title = u"消费单统计表"_s;
    r.columns = {{u"入帐编号"_s, u"入帐编号"_s},
                 {u"支出日期"_s, u"支出日期"_s, K::Date},
                 {u"当班收银员"_s, u"当班收银员"_s},
                 {u"提款机号"_s, u"提款机号"_s},
                 {u"提款人"_s, u"提款人"_s},
                 {u"支出金额"_s, u"支出金额"_s, K::Money, u"0.00"_s},
                 {u"支出说明"_s, u"支出说明"_s, K::Text, QString(), 2}};
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

Texpenddlg::Texpenddlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(), parent) { }

void Texpenddlg::ToolButton5Click()
{
    // The descriptions the expense entry offers; without them the search still runs.
    QStringList phrases;
    runGuarded(prompter(), [&] { phrases = Phrases::read(context().IniIo1(), Settings::SpendMemo::Section); });
    // The finder gets this window as its list, so its conditions replace this window's rows.
    Texpendfinddlg finder(*this, phrases);
    finder.exec();
}
