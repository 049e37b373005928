/*
 * A date-range clean-up dialog on top of TDateRangeDialog. dialogConfig names its widgets and
 * messages, and its command calls clear with the chosen days. One constructor takes a deletion
 * that throws on failure; the other takes one that may return a refusal and delegates with an
 * empty CleanUp, so only one of the two has a remove. clear confirms, runs the deletion guarded,
 * refreshes the list and reports completion. It returns false whenever a step stops it.
 */
#include "Selectdatedlg.h"

#include "CommandGuard.h"

using namespace Qt::StringLiterals;

DateRangeConfig Tselectdatedlg::dialogConfig()
{
    DateRangeConfig c;
    c.objectName = u"selectdatedlg"_s;
    c.caption = u"数据清理"_s;
    c.groupTitle = u"选择时间区间"_s;
    c.toLabel = u"至"_s;
    c.fromName = u"dxDateEdit1"_s;
    c.toName = u"dxDateEdit2"_s;
    c.emptyDates = true;
    c.runButton = {u"BitBtn1"_s, u"清理"_s};
    c.cancelButton = {u"BitBtn2"_s, u"取消"_s};
    c.missingDate = Prompter::Message::warning(u"请您输入要日期！"_s);
    c.wrongOrder = Prompter::Message::error(u"您输入的起始日期和结束日期有误！请您重新输入"_s);
    // The command casts the base dialog back, since this config is used only by Tselectdatedlg's
    // constructor.
    c.command = [](TDateRangeDialog &d, const QDate &from, const QDate &to) {
        return static_cast<Tselectdatedlg &>(d).clear(from, to);
    };
    return c;
}

Tselectdatedlg::Tselectdatedlg(Database &db, Prompter &prompter, const QDate &today, QString mode, CleanUp cleanUp,
                               QWidget *parent)
    : TDateRangeDialog(dialogConfig(), today, prompter, parent), Mode(std::move(mode)), m_db(db),
      m_cleanUp(std::move(cleanUp))
{
    // These names point at the widgets the base dialog built, for code that uses the form's names.
    GroupBox1 = group();
    dxDateEdit1 = fromEdit();
    dxDateEdit2 = toEdit();
    BitBtn1 = runButton();
    BitBtn2 = cancelButton();
}

Tselectdatedlg::Tselectdatedlg(Database &db, Prompter &prompter, const QDate &today, QString mode,
                               RefusingCleanUp cleanUp, QWidget *parent)
    : Tselectdatedlg(db, prompter, today, std::move(mode), CleanUp{}, parent)
{
    m_refusingCleanUp = std::move(cleanUp);
}

Prompter::Message Tselectdatedlg::confirmation(const QString &from, const QString &to)
{
    // Only Yes deletes: Enter, Esc and the close box keep the data.
    return {Prompter::Icon::Warning, u"警告"_s, u"您确信要删除"_s + from + u"至"_s + to + u"期间的数据吗？"_s,
            Prompter::Yes | Prompter::No, Prompter::No};
}

Prompter::Message Tselectdatedlg::doneMessage()
{
    return Prompter::Message::info(u"消费数据清理完毕！"_s);
}

bool Tselectdatedlg::clear(const QDate &from, const QDate &to)
{
    Prompter &p = prompter();
    // The question shows the dates as the edits display them. Any answer but Yes deletes nothing.
    if (p.ask(confirmation(fromText(), toText())) != Prompter::Yes)
        return false;
    if (m_refusingCleanUp.remove) {
        const auto refusal = runGuardedFor(p, [&] { return m_refusingCleanUp.remove(m_db, from, to); });
        if (!refusal || showRefusal(p, *refusal))
            return false; // the failure or the refusal was shown; nothing was deleted
        if (m_refusingCleanUp.refresh)
            m_refusingCleanUp.refresh();
    } else {
        // With no remove set, clear returns false after the confirmation and deletes nothing.
        if (!m_cleanUp.remove || !runGuarded(p, [&] { m_cleanUp.remove(m_db, from, to); }))
            return false; // the failure was shown; nothing was deleted
        if (m_cleanUp.refresh)
            m_cleanUp.refresh();
    }
    // The completion message comes only after the deletion and the refresh.
    p.ask(doneMessage());
    return true;
}
