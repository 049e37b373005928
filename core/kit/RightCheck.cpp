/*
 * Grants the one-shot authorisation what `holder` carries, then asks the database whether the
 * operator may act. Only a yes returns true. A failed query returns false, and a no opens the
 * authorisation window and also returns false.
 */
#include "RightCheck.h"

#include "CommandGuard.h"
#include "Database.h"
#include "Prompter.h"
#include "Services.h"
#include "Tuidanpasdlg.h"

using namespace Qt::StringLiterals;

bool mayRunNow(Services &services, const QString &operatorName, OneShotAuthorization authorisation, QString &holder,
               QWidget *parent)
{
    authorisation.grant(holder);
    const auto allowed
        = runGuardedFor(services.prompter, [&] { return authorisation.allows(services.ADOConnection1, operatorName); });
    if (!allowed)
        return false;
    if (*allowed)
        return true;
    Ttuidanpasdlg authorise(services, authorisation.mode(), holder, parent);
    authorise.exec();
    return false;
}
