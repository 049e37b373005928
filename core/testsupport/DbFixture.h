#pragma once

#include "Database.h"
#include "ServerDatabaseDrop.h"

#include <QObject>
#include <QString>
#include <memory>

class TempHome;

// The engine a database test runs on: SQLite, or PostgreSQL when HOTEL_TEST_ENGINE=postgres (the
// server named by HOTEL_TEST_PG, a libpq-style "host=... port=... user=... password=..." text).
namespace TestEngine {
Engine current();
QString name();
// Exit code for a PostgreSQL run without a server: 77 (skipped), or 1 when HOTEL_TEST_PG_REQUIRED
// is set. -1 when the run can go ahead.
int unavailableExitCode();
ConnectionParams serverParams(); // the server of HOTEL_TEST_PG, on its maintenance database
} // namespace TestEngine

// A fresh, empty database on the engine under test. SQLite: a file in the given home (or a
// temporary folder); PostgreSQL: a database of its own on the test server, dropped afterwards (one with
// the schema is emptied instead and serves the process's next fixture, as fresh as a new copy).
class DbFixture {
public:
    // Asks for a database that already holds the new schema, as SchemaUpgrade::createNew leaves it.
    // It is copied from a template made once (a file per process on SQLite, a database per server
    // and layout on PostgreSQL), which costs far less than creating every table again.
    enum Contents { Empty, WithSchema };

    explicit DbFixture(const TempHome *home = nullptr, Contents contents = Empty);
    explicit DbFixture(Contents contents) : DbFixture(nullptr, contents) { }
    ~DbFixture();

    Engine engine() const { return m_params.engine; }
    const ConnectionParams &params() const { return m_params; }
    // The PostgreSQL database's name ("food" for SQLite, which has none).
    QString databaseName() const { return m_params.database; }
    // Settings that make the program connect to this database.
    QString settingsText() const;

    // A connection to the database, opened on first use.
    Database &db();
    // Opens another, independent connection (another workstation).
    std::unique_ptr<Database> openAnother() const;

private:
    std::unique_ptr<class QTemporaryDir> m_ownDir;
    ConnectionParams m_params;
    std::unique_ptr<Database> m_db;
    bool m_reusable = false; // a PostgreSQL database with the schema, emptied for the next fixture
};

// Runs the test object's functions, or, when LUNET_TEST_PART is "i/n" and no function is named on the
// command line, the i-th of n parts of them (every n-th function in declaration order), so that a long
// test can be registered as several shorter runs that take every function, however many are added.
namespace TestParts {
int exec(QObject &testObject, int argc, char **argv);
}

// main() for QtTest classes that touch the database: skips the PostgreSQL run without a server.
#define LUNET_DB_TEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        const int unavailable = TestEngine::unavailableExitCode();                                                     \
        if (unavailable >= 0)                                                                                          \
            return unavailable;                                                                                        \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TestParts::exec(tc, argc, argv);                                                                        \
    }

#define LUNET_DB_CORE_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        const int unavailable = TestEngine::unavailableExitCode();                                                     \
        if (unavailable >= 0)                                                                                          \
            return unavailable;                                                                                        \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TestParts::exec(tc, argc, argv);                                                                        \
    }
