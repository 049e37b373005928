/*
 * Deletes the rows of one shift-related list between two dates. open() builds the dialog over a
 * list window with Mode set, and the base dialog calls the configured command with the chosen
 * dates. clear() then asks for confirmation, deletes through ShiftRecords and reloads the list.
 */
#include "Shiftcleardlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "ListWindow.h"
#include "ShiftRecords.h"

using namespace Qt::StringLiterals;

DateRangeConfig Tshiftcleardlg::clearConfig()
{
    DateRangeConfig c;
    c.objectName = u"shiftcleardlg"_s;
    c.caption = u"交班数据清理"_s;
    c.groupTitle = u"选择所要清理数据的时间范围"_s;
    c.fromLabel = u"从"_s;
    c.toLabel = u"到"_s;
    c.runButton = {u"SpeedButton1"_s, u"清理"_s};
    c.cancelButton = {u"SpeedButton2"_s, u"取消"_s};
    // The cast holds because this config is only handed to Tshiftcleardlg's own base constructor,
    // so the dialog passed back is always a Tshiftcleardlg.
    c.command = [](TDateRangeDialog &d, const QDate &from, const QDate &to) {
        return static_cast<Tshiftcleardlg &>(d).clear(from, to);
    };
    return c;
}

// The dialog's initial date is today's date by the application clock, and the list window is its
// parent.
Tshiftcleardlg::Tshiftcleardlg(TListWindow &list)
    : TDateRangeDialog(clearConfig(), list.context().services().clock.now().date(), list.prompter(), &list),
      m_list(list)
{
    GroupBox1 = group();
    DateTimePicker1 = fromEdit();
    DateTimePicker2 = toEdit();
    SpeedButton1 = runButton();
    SpeedButton2 = cancelButton();
}

void Tshiftcleardlg::open(TListWindow &list, const QString &mode)
{
    Tshiftcleardlg d(list);
    // Set before exec() so that clear(), which runs during exec(), sees it.
    d.Mode = mode;
    d.exec();
}

bool Tshiftcleardlg::clear(const QDate &from, const QDate &to)
{
    const auto kind = ShiftRecords::kindOf(Mode);
    // An unknown Mode deletes nothing and asks nothing.
    if (!kind)
        return false;
    Prompter &p = prompter();
    if (p.ask(ShiftRecords::clearQuestion(*kind)) != Prompter::Ok)
        return false;
    const auto deleted = runGuardedFor(p, [&] { return ShiftRecords::clear(m_list.db(), *kind, from, to); });
    if (!deleted)
        return false; // the failure was shown; nothing was deleted
    m_list.showRows(ShiftRecords::afterClearStatement(*kind), {});
    p.ask(ShiftRecords::clearedMessage());
    return true;
}
