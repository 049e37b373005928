#include "Datechoosedlg.h"

#include "AppContext.h"
#include "Payoffdlg.h"

using namespace Qt::StringLiterals;

const QString Tdatechoosedlg::ProfitMode = u"营利"_s;

namespace {

DateRangeConfig chooserConfig(AppContext &context, const QString &mode)
{
    DateRangeConfig c;
    c.objectName = u"datechoosedlg"_s;
    c.caption = u"时间区间选择"_s;
    c.groupTitle = u"区间选择"_s;
    c.fromLabel = u"从"_s;
    c.toLabel = u"到"_s;
    c.runIsDefault = true;
    // A from date after the to date is taken as it is: every figure of such a range is 0.
    c.command = [&context, mode](TDateRangeDialog &d, const QDate &from, const QDate &to) {
        if (mode != Tdatechoosedlg::ProfitMode)
            return false;
        Tpayoffdlg profit(context, Tpayoffdlg::PeriodMode, &d, ProfitStatistics::Period{from, to});
        profit.exec();
        // The chooser goes with the profit window.
        return true;
    };
    return c;
}

} // namespace

Tdatechoosedlg::Tdatechoosedlg(AppContext &context, const QString &mode, QWidget *parent)
    : TDateRangeDialog(chooserConfig(context, mode), context.services().clock.today(), context.prompter(), parent),
      Mode(mode)
{
}

void OpenProfitPeriod(AppContext &context, QWidget *owner)
{
    Tdatechoosedlg(context, Tdatechoosedlg::ProfitMode, owner).exec();
}
