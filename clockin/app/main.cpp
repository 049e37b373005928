#include "Checkworkdlg.h"
#include "ClockIn.h"
#include "Errors.h"
#include "GuardedApplication.h"
#include "HomeFolder.h"
#include "Services.h"
#include "Startup.h"
#include "WidgetPrompter.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// For the one who runs the program from a terminal.
void note(const QString &text)
{
    std::fprintf(stderr, "velmar: %s\n", text.toUtf8().constData());
}
} // namespace

// velmar: the clock-in program. It shares hotel's home folder, settings and database, but only reads
// the settings and only uses a database that hotel has made.
int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    setApplicationTitle(u"考勤记录"_s);

    const QString home = findHomeFolder(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    WidgetPrompter prompter;
    app.setPrompter(&prompter);
    if (const QString unsafe = unsafeHomeFolder(home); !unsafe.isEmpty()) {
        note(unsafe);
        prompter.error(u"错误"_s, unsafe);
        return 1;
    }
    Services services(home, prompter);

    ExistingDatabase database;
    try {
        database = openExistingDatabase(services, ClockIn::tables());
    } catch (const IniError &e) {
        note(e.text());
        prompter.error(u"错误"_s, e.text());
        return 1;
    }
    // The window shows the reason; the driver's words are for the terminal only.
    if (!database.opened)
        note(database.cause.isEmpty() ? database.reason : database.reason + u" ("_s + database.cause + u')');

    Tcheckworkdlg checkworkdlg(services, database.reason);
    checkworkdlg.show();
    return app.exec();
}
