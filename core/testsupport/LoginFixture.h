#pragma once

#include "Clock.h"
#include "Login.h"
#include "ScriptedPrompter.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// For the tests of the login window itself and of the path from it to the main window; the other
// window tests start a context with WindowFixture alone. (Header only: the window library is linked
// by the tests that use it.)

// A login window on the fixture's home and database, set up as the program creates it, with the
// prompter cleared; null when the set-up does not end ready.
inline std::unique_ptr<TLogin> openLogin(WindowFixture &win, ScriptedPrompter &prompter,
                                         const Clock &clock = Clock::system())
{
    prompter.clear();
    auto login = std::make_unique<TLogin>(win.home().path(), prompter, clock);
    login->services().serverDatabaseName = win.fx().databaseName();
    if (login->FormCreate().outcome != StartupOutcome::Ready)
        return nullptr;
    prompter.clear();
    return login;
}

// Picks the operator, types the password and presses the login button, as the operator does.
inline void logInThroughWindow(TLogin &login, const QString &name, const QString &password)
{
    login.DBLookupComboBox1->setCurrentText(name);
    login.Edit1->setText(password);
    QTest::mouseClick(login.Button1, Qt::LeftButton);
}
