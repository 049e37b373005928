#pragma once

#include "AppContext.h"
#include "Clock.h"
#include "DbFixture.h"
#include "Operators.h"
#include "ScriptedPrompter.h"
#include "Startup.h"
#include "TempHome.h"

#include <QSqlRecord>

#include <memory>

// What a window test starts from: a fresh home folder and a database of the current layout on the
// engine under test (seed it through db() before or after start()), then the program's context started
// on them with the prompter cleared. No login window: a test that needs a logged-in operator begins the
// session itself. (Header only: the window library is linked by the tests that use it.)
class WindowFixture {
public:
    WindowFixture()
        : m_home(std::make_unique<TempHome>()), m_fx(std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema))
    {
    }
    ~WindowFixture() { close(); }

    // Writes the settings that reach the database (followed by `extraSettings`) and starts a context
    // on them as the program does; false when the start-up does not end ready for a login.
    bool start(ScriptedPrompter &prompter, const QString &extraSettings = QString(),
               const Clock &clock = Clock::system())
    {
        m_home->writeSettings(m_fx->settingsText() + extraSettings);
        return startOnWrittenSettings(prompter, clock);
    }
    // The same on the settings the test has written itself.
    bool startOnWrittenSettings(ScriptedPrompter &prompter, const Clock &clock = Clock::system())
    {
        m_context = startContext(*m_home, *m_fx, prompter, clock);
        return m_context != nullptr;
    }
    // A context on the settings written in `home` (another workstation's, say) reaching `fx`'s
    // database, started as the program starts, with the prompter cleared; null when not ready.
    static std::unique_ptr<AppContext> startContext(const TempHome &home, const DbFixture &fx,
                                                    ScriptedPrompter &prompter, const Clock &clock = Clock::system())
    {
        prompter.clear();
        auto context = std::make_unique<AppContext>(home.path(), prompter, clock);
        context->services().serverDatabaseName = fx.databaseName();
        if (runStartup(context->services()).outcome != StartupOutcome::Ready)
            context.reset();
        prompter.clear();
        return context;
    }

    // The operator logged in as the login window leaves it: their row of the operators table read
    // through the program's connection. False when there is no such operator.
    bool beginSession(const QString &name)
    {
        const QSqlRecord row = Operators::row(m_context->ADOConnection1(), name);
        if (row.isEmpty())
            return false;
        m_context->beginSession(name, row);
        return true;
    }

    // Releases the program's connections before the database goes.
    void close()
    {
        m_context.reset();
        m_fx.reset();
        m_home.reset();
    }

    TempHome &home() { return *m_home; }
    DbFixture &fx() { return *m_fx; }
    // The test's own connection to the database, beside the program's.
    Database &db() { return m_fx->db(); }
    AppContext &context() { return *m_context; }
    Services &services() { return m_context->services(); }

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<AppContext> m_context;
};
