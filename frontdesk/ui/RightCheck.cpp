/*
 * mayRunNow grants the one-shot authorisation to the holder and asks it whether the operator may
 * run the command now. A database error is shown and gives false. When not allowed, it opens the
 * password window and still returns false, whatever happens there.
 */
#include "RightCheck.h"

#include "Database.h"
#include "Prompter.h"
#include "Services.h"
#include "Tuidanpasdlg.h"

using namespace Qt::StringLiterals;

bool mayRunNow(Services &services, const QString &operatorName, BillStore::OneShotAuthorization authorisation,
               QString &holder, QWidget *parent)
{
    authorisation.grant(holder);
    bool allowed = false;
    try {
        allowed = authorisation.allows(services.ADOConnection1, operatorName);
    } catch (const DbError &e) {
        services.prompter.error(u"错误"_s, e.text());
        return false;
    }
    if (allowed)
        return true;
    Ttuidanpasdlg authorise(services, authorisation.mode(), holder, parent);
    authorise.exec();
    return false;
}
