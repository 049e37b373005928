#pragma once

#include "DbFixture.h"
#include "Login.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"

#include <memory>

// A fresh home folder, a database of the current layout on the engine under test, and a login window
// connected to it with the prompter cleared: what every window test starts from. (Header only: the
// window library is linked by the tests that use it.)
inline bool openLoginFixture(std::unique_ptr<TempHome> &home, std::unique_ptr<DbFixture> &fx,
                             std::unique_ptr<TLogin> &login, ScriptedPrompter &prompter,
                             const QString &extraSettings = QString())
{
    home = std::make_unique<TempHome>();
    fx = std::make_unique<DbFixture>(home.get());
    SchemaUpgrade::createNew(fx->db());
    home->writeSettings(fx->settingsText() + extraSettings);
    prompter.clear();
    login = std::make_unique<TLogin>(home->path(), prompter);
    login->services().serverDatabaseName = fx->databaseName();
    const bool ready = login->FormCreate().outcome == StartupOutcome::Ready;
    prompter.clear();
    return ready;
}

// Closes them in the order that releases the connections before the database goes.
inline void closeLoginFixture(std::unique_ptr<TempHome> &home, std::unique_ptr<DbFixture> &fx,
                              std::unique_ptr<TLogin> &login)
{
    login.reset();
    fx.reset();
    home.reset();
}
