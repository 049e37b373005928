#include "FirstAdmindlg.h"
#include "GuardedApplication.h"
#include "HomeFolder.h"
#include "InstanceLock.h"
#include "Login.h"
#include "Maindlg.h"
#include "Netsetdlg.h"
#include "OnTopModals.h"
#include "Operators.h"
#include "WidgetPrompter.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    setApplicationTitle(u"Lunet餐饮管理专家"_s);
    OnTopModals::install();
    QApplication::setQuitOnLastWindowClosed(false);

    const QString home = findHomeFolder(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    WidgetPrompter prompter;
    app.setPrompter(&prompter);
    // Not even the lock file goes into a home folder that others may change.
    if (const QString unsafe = unsafeHomeFolder(home); !unsafe.isEmpty()) {
        std::fprintf(stderr, "hotel: %s\n", unsafe.toUtf8().constData());
        prompter.error(u"错误"_s, unsafe);
        return 1;
    }
    // One program per home folder: two would share one workstation and its shift.
    InstanceLock homeLock(InstanceLock::pathFor(home, u"hotel"_s));
    if (!SingleInstance::holdHomeFolder(homeLock, QCoreApplication::arguments(), prompter))
        return 0;
    TLogin login(home, prompter);

    const StartupResult started = login.FormCreate();
    if (started.outcome == StartupOutcome::Quit)
        return 0;
    if (started.outcome == StartupOutcome::Wizard) {
        if (started.hideLoginBeforeWizard)
            login.hide();
        // Whichever way it is left, the next start uses what it wrote.
        Tnetsetdlg wizard(login.services(), &login);
        wizard.exec();
        return 0;
    }

    try {
        if (Operators::count(login.ADOConnection1()) == 0) {
            TFirstAdmindlg first(login.services());
            if (first.exec() != QDialog::Accepted)
                return 0;
            login.refreshOperators();
        }
    } catch (const AppError &e) {
        prompter.error(u"错误"_s, e.text());
    }

    // The rest of the login (rights, workstation, shift) and the main window.
    login.openMainWindow = [](TLogin &l) {
        if (!TMaindlg::runFromLogin(l))
            QCoreApplication::quit();
    };
    login.mainWindowMayClose = []() -> std::optional<bool> {
        if (!Maindlg)
            return std::nullopt;
        return Maindlg->MayClose;
    };
    login.show();
    return app.exec();
}
