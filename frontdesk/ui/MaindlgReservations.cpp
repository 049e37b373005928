// The board's reservation actions and the clock's due test.
#include "Maindlg.h"

#include "AppContext.h"
#include "Appeareddlg.h"
#include "CommandGuard.h"
#include "IniIo.h"
#include "Overduedlg.h"
#include "Prearrangedlg.h"
#include "Reservations.h"
#include "SettingsKeys.h"
#include "WaitCursor.h"

using namespace Qt::StringLiterals;
namespace Prearrange = Settings::Prearrange;

void TMaindlg::Action4Execute()
{
    if (!operationsAllowed())
        return;
    // Only checked here: the table is reserved together with the reservation, when it is confirmed.
    const auto table = tableFor(5, BillStore::Action::Reserve);
    if (!table)
        return;
    Tprearrangedlg window(m_context, table->name, this, this);
    window.exec();
}

void TMaindlg::Action5Execute()
{
    if (!operationsAllowed())
        return;
    Prompter &prompter = m_context.prompter();
    const auto any = runGuardedFor(prompter, [&] { return Reservations::anyActive(m_context.ADOConnection1()); });
    if (!any)
        return;
    if (!*any) {
        prompter.ask(Reservations::noReservations());
        return;
    }
    Tappeareddlg window(m_context, this, this);
    window.exec();
}

void TMaindlg::checkDueReservations()
{
    // A failure shown by an earlier tick is still on screen.
    if (m_checkingDue)
        return;
    m_checkingDue = true;
    std::optional<int> marked;
    {
        // Nobody waits for the clock's check: the cursor stays as it is.
        const UnattendedWork unattended;
        marked = runGuardedFor(m_context.prompter(), [&] {
            TIniIo &ini = m_context.IniIo1();
            if (!ini.ReadBool(Prearrange::Section, Prearrange::Awake))
                return 0;
            return Reservations::markDue(m_context.ADOConnection1(), m_context.services().clock.now(),
                                         ini.ReadInteger(Prearrange::Section, Prearrange::Time));
        });
    }
    m_checkingDue = false;
    if (!marked || *marked == 0)
        return;
    if (overduedlg) {
        overduedlg->refill();
        return;
    }
    // Modal, from the clock itself: later ticks refill it while it is open.
    Toverduedlg reminder(m_context, this, this);
    reminder.exec();
}
