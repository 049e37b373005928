/*
 * Runs a setup wizard over three pages (backend, server, network) and records the chosen database
 * in the settings. Picking the embedded backend writes its settings and ends at once. Picking a
 * server moves to the server page, where testServer must reach the server's maintenance database
 * before the network page opens. finish then either checks that the server already holds this
 * system's database (client) or creates and fills it (any other role), protects the password with
 * the key file, writes the settings and ends. m_page and m_ended gate every step, so a call on the
 * wrong page or after the end does nothing.
 */
#include "DatabaseWizard.h"

#include "Errors.h"
#include "Prompter.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "Services.h"
#include "SettingsKeys.h"
#include "Startup.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

const QString DatabaseWizard::ServerStatus = u"PostgreSQL服务器设置"_s;
const QString DatabaseWizard::NetworkStatus = u"单机/网络设置"_s;

namespace {
// Every server has it; the test and the creation of the database go through it.
const QString MaintenanceDatabase = u"postgres"_s;
const QString Done = u"配制成功，请您重新启动软件！"_s;
const QString DoneCaption = u"系统提示"_s;

void note(const QString &text)
{
    // For the one who runs the program from a terminal; users see the prompter's texts.
    std::fprintf(stderr, "hotel: %s\n", text.toUtf8().constData());
}

// The server's own words: the statement's error, or why the connection failed.
QString serverError(const DbError &e)
{
    // Texts of failed statements begin with this prefix; what follows it is already the server's
    // message.
    const QString statementFailed = u"数据库操作失败："_s;
    if (e.text().startsWith(statementFailed))
        return e.text().mid(statementFailed.size());
    // For example, a driver line "connection to server at ... failed: FATAL:  database "x" does
    // not exist" comes back as "database "x" does not exist".
    static const QRegularExpression where(u"^connection to server .* failed: "_s);
    // Only the first line left non-empty after cleaning is returned; later lines such as details
    // and hints are dropped.
    for (QString line : e.driverText().split(u'\n')) {
        // libpq names the server and port first, which the user has just typed.
        line = line.trimmed().remove(where);
        for (const QString &severity : {u"FATAL:"_s, u"ERROR:"_s})
            if (line.startsWith(severity))
                line = line.mid(severity.size()).trimmed();
        if (!line.isEmpty())
            return line;
    }
    // When every driver line is empty, the whole text stands in.
    return e.text();
}

// Gives the value stored under the settings' Port key. Single leaves the switch, so a value
// outside the enum also gets "SINGLE".
QString roleValue(DatabaseWizard::Role role)
{
    switch (role) {
    case DatabaseWizard::Role::Server:
        return u"SVER"_s;
    case DatabaseWizard::Role::Client:
        return u"CLIENT"_s;
    case DatabaseWizard::Role::Single:
        break;
    }
    return u"SINGLE"_s;
}
} // namespace

DatabaseWizard::DatabaseWizard(Services &services)
    : m_services(services), m_socketFolders{u"/var/run/postgresql"_s}, m_user(u"postgres"_s)
{
    try {
        m_configuredServer = services.IniIo1.ReadString(Tavro::Section, Tavro::Server);
    } catch (const IniError &) {
        // Settings that cannot be read name no server: the wizard offers the ones it finds.
    }
    // A stored "NULL" counts as no server, so it is never offered as a choice.
    if (m_configuredServer == u"NULL"_s)
        m_configuredServer.clear();
}

DatabaseWizard::~DatabaseWizard() = default;

void DatabaseWizard::setStatus(const QString &status)
{
    m_status = status;
    // The observer is optional; the status is stored either way.
    if (m_statusObserver)
        m_statusObserver(status);
}

QString DatabaseWizard::backendButtonCaption() const
{
    // Only the server backend has further pages, so the embedded choice finishes on this button.
    return m_backend == Backend::Server ? u"下一步(&N)"_s : u"完成(&F)"_s;
}

DatabaseWizard::Outcome DatabaseWizard::backendNext()
{
    if (m_page != Page::Backend || m_ended)
        return Outcome::Stayed;
    if (m_backend == Backend::Embedded) {
        // The next start creates the file when there is none.
        if (!write({{Tavro::DataObject, u"ACCESS"_s}, {Tavro::Port, u"SINGLE"_s}, {Tavro::IsFirstRun, u"0"_s}}))
            return Outcome::Stayed;
        end(Done);
        return Outcome::Ended;
    }
    // The configured server comes first, so value(0) preselects it; the list always ends with
    // localhost, so it is never empty.
    m_servers = serverChoices(m_socketFolders, m_configuredServer);
    m_server = m_servers.value(0);
    // The server page talks to servers of its own; the program's connection has no part in it.
    m_services.ADOConnection1.close();
    m_page = Page::Server;
    setStatus(ServerStatus);
    return Outcome::Moved;
}

void DatabaseWizard::setIntegratedLogin(bool integrated)
{
    m_integrated = integrated;
    // Switching the login mode drops any typed password, so integrated login never stores one.
    m_password.clear();
}

ConnectionParams DatabaseWizard::serverParams(const QString &database) const
{
    ConnectionParams p;
    p.engine = Engine::PostgreSQL;
    p.database = database;
    p.connectTimeoutSeconds = m_timeout;
    parseServer(m_server, p.host, p.port);
    if (m_integrated) {
        // As the start-up connects: the operating-system login over the local socket.
        if (p.host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
            p.host.clear();
        p.user = osUserName();
    } else {
        p.user = m_user;
        p.password = m_password;
    }
    return p;
}

std::unique_ptr<Database> DatabaseWizard::connectTo(const QString &database) const
{
    auto db = std::make_unique<Database>();
    db->open(serverParams(database));
    // Each newly opened connection is handed to m_hook when one is set.
    if (m_hook)
        m_hook(*db);
    return db;
}

DatabaseWizard::Outcome DatabaseWizard::testServer()
{
    if (m_page != Page::Server || m_ended)
        return Outcome::Stayed;
    setStatus(u"正在检查服务器，请您稍候......"_s);
    // Trimmed here so that finish later stores the same values that were tested.
    m_server = m_server.trimmed();
    m_user = m_user.trimmed();
    m_password = m_password.trimmed();
    try {
        // The connection is dropped at once; only whether opening it throws counts.
        connectTo(MaintenanceDatabase);
    } catch (const DbError &e) {
        note(e.text() + u" ("_s + e.driverText() + u')');
        setStatus(u"您的输入有误，请您重新输入！"_s);
        // The server's own reason, so that the one at the keyboard sees what to mend.
        m_services.prompter.error(u"错误"_s,
                                  u"您输入的PostgreSQL服务器信息信息有误！请您重新输入！\n"_s + serverError(e));
        return Outcome::Stayed;
    }
    m_page = Page::Network;
    setStatus(NetworkStatus);
    return Outcome::Moved;
}

DatabaseWizard::Found DatabaseWizard::lookUp(Database &maintenance, const QString &name)
{
    // Counting in pg_database first avoids a connection error for a database that does not exist.
    if (maintenance.scalar(u"select count(*) from pg_database where datname = ?"_s, {name}).toInt() == 0)
        return Found::Missing;
    // A connection to the database itself lets SchemaUpgrade::inspect classify the tables it
    // holds.
    const std::unique_ptr<Database> db = connectTo(name);
    switch (SchemaUpgrade::inspect(*db)) {
    case SchemaUpgrade::State::Empty:
        return Found::Empty;
    case SchemaUpgrade::State::Ours:
        return Found::Ours;
    case SchemaUpgrade::State::Foreign:
        return Found::Foreign;
    case SchemaUpgrade::State::Newer:
        // Newer falls through to the return after the switch, which also covers any value outside
        // the enum.
        break;
    }
    return Found::Newer;
}

bool DatabaseWizard::makeDatabaseReady()
{
    const QString name = m_services.serverDatabaseName;
    Found found = Found::Missing;
    try {
        const std::unique_ptr<Database> maintenance = connectTo(MaintenanceDatabase);
        found = lookUp(*maintenance, name);
        if (found == Found::Missing) {
            // Alone, outside any transaction: the server refuses it inside one.
            const QString quoted = maintenance->connection().driver()->escapeIdentifier(name, QSqlDriver::TableName);
            try {
                // template0 is used because PostgreSQL accepts an explicit ENCODING only from that
                // template when template1 differs.
                maintenance->exec(u"CREATE DATABASE "_s + quoted + u" ENCODING 'UTF8' TEMPLATE template0"_s);
                found = Found::Empty;
            } catch (const DbError &e) {
                // Another workstation created it meanwhile: look at what it holds.
                if (!e.driverText().contains(u"[42P04]"_s))
                    throw;
                found = lookUp(*maintenance, name);
            }
        }
        switch (found) {
        // Missing cannot remain after the block above, but it shares the branch that fills an
        // empty database.
        case Found::Missing:
        case Found::Empty: {
            // A failure leaves the database empty (the schema is one transaction); the next try fills it.
            const std::unique_ptr<Database> db = connectTo(name);
            SchemaUpgrade::createNew(*db);
            return true;
        }
        case Found::Ours:
            // An existing database of this system is used as it is, with no schema written.
            m_services.prompter.information(DoneCaption, u"服务器上已有数据库%1，将直接使用它。"_s.arg(name));
            return true;
        case Found::Foreign:
            fail(u"服务器上的数据库%1中没有本系统的数据表，程序没有改动它。"_s.arg(name));
            return false;
        case Found::Newer:
            fail(u"服务器上的数据库%1由更新版本的程序建立，本程序无法使用。"_s.arg(name));
            return false;
        }
    } catch (const DbError &e) {
        note(e.text() + u" ("_s + e.driverText() + u')');
        fail(u"数据库创建失败："_s + serverError(e));
    }
    // Reached only after a DbError, since every case of the switch returns.
    return false;
}

bool DatabaseWizard::checkClientDatabase()
{
    const QString name = m_services.serverDatabaseName;
    try {
        const std::unique_ptr<Database> maintenance = connectTo(MaintenanceDatabase);
        switch (lookUp(*maintenance, name)) {
        // A client never creates or fills anything; only a database already holding this system's
        // tables is accepted.
        case Found::Ours:
            return true;
        case Found::Missing:
        case Found::Empty:
            fail(u"服务器上还没有本系统的数据库%1，请先在服务器端完成配制！"_s.arg(name));
            return false;
        case Found::Foreign:
            fail(u"服务器上的数据库%1中没有本系统的数据表，程序没有改动它。"_s.arg(name));
            return false;
        case Found::Newer:
            fail(u"服务器上的数据库%1由更新版本的程序建立，本程序无法使用。"_s.arg(name));
            return false;
        }
    } catch (const DbError &e) {
        note(e.text() + u" ("_s + e.driverText() + u')');
        fail(u"无法连接服务器上的数据库%1："_s.arg(name) + serverError(e));
    }
    return false;
}

DatabaseWizard::Outcome DatabaseWizard::finish()
{
    if (m_page != Page::Network || m_ended)
        return Outcome::Stayed;
    setStatus(u"正在进行网络设置，请您稍候......"_s);
    // A client checks only; a server or a single workstation creates the database when needed.
    const bool ready = m_role == Role::Client ? checkClientDatabase() : makeDatabaseReady();
    if (!ready) {
        setStatus(NetworkStatus);
        return Outcome::Stayed;
    }
    QString storedPassword;
    // With integrated login the stored password stays empty.
    if (!m_integrated) {
        try {
            storedPassword = Secrets::protect(m_password, m_services.keyFile());
        } catch (const AppError &e) {
            // Nothing has been written yet, so the settings keep their earlier values.
            fail(e.text());
            setStatus(NetworkStatus);
            return Outcome::Stayed;
        }
    }
    // A client takes the computer's name at its first login.
    if (!write({{Tavro::DataObject, u"MSSQL"_s},
                {Tavro::Server, m_server},
                {Tavro::Ip, m_server},
                {Tavro::Uid, m_user},
                {Tavro::Pwd, storedPassword},
                {Tavro::IsNt, m_integrated ? u"1"_s : u"0"_s},
                {Tavro::Port, roleValue(m_role)},
                {Tavro::ComputerName, u"0"_s},
                {Tavro::IsFirstRun, u"0"_s}})) {
        // The database may already have been created; staying on the page lets finish be tried
        // again, and it will then find that database as this system's.
        setStatus(NetworkStatus);
        return Outcome::Stayed;
    }
    end(Done);
    return Outcome::Ended;
}

void DatabaseWizard::back()
{
    if (m_ended)
        return;
    // From the backend page there is nowhere to go back to, so the page stays the same.
    if (m_page == Page::Server) {
        m_page = Page::Backend;
    } else if (m_page == Page::Network) {
        m_page = Page::Server;
        setStatus(ServerStatus);
    }
}

void DatabaseWizard::cancel()
{
    if (m_ended)
        return;
    m_services.prompter.information(u"提示"_s, u"即将退出系统，请您重新登陆软件！"_s);
    // The database setting stays as it was; the next start runs the wizard again.
    try {
        // The ending below happens even when this write fails, after its error has been shown.
        m_services.IniIo1.WriteBool(Tavro::Section, Tavro::IsFirstRun, true);
    } catch (const IniError &e) {
        m_services.prompter.error(u"错误"_s, e.text());
    }
    m_ended = true;
}

bool DatabaseWizard::write(const QList<std::pair<QString, QString>> &entries)
{
    try {
        // All entries go to the settings in one WriteStrings call.
        m_services.IniIo1.WriteStrings(Tavro::Section, entries);
        return true;
    } catch (const IniError &e) {
        fail(e.text());
        return false;
    }
}

void DatabaseWizard::fail(const QString &text)
{
    m_services.prompter.error(u"错误"_s, text);
}

void DatabaseWizard::end(const QString &text)
{
    m_services.prompter.information(DoneCaption, text);
    m_ended = true;
}

// For example, with configured "db" and sockets .s.PGSQL.5433 and .s.PGSQL.5432 in
// /var/run/postgresql, the result is "db", "/var/run/postgresql", "/var/run/postgresql:5433",
// "localhost".
QStringList DatabaseWizard::serverChoices(const QStringList &socketFolders, const QString &configured)
{
    QStringList list;
    const auto add = [&list](const QString &server) {
        const QString s = server.trimmed();
        // Blank and repeated entries are skipped, so a configured "localhost" stays first and is
        // not added again.
        if (!s.isEmpty() && !list.contains(s))
            list << s;
    };
    add(configured);
    static const QRegularExpression socketName(u"^\\.s\\.PGSQL\\.([0-9]{1,5})$"_s);
    for (const QString &folder : socketFolders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        QList<int> ports;
        // Hidden is needed for the leading dot of the socket names, and System because QDir lists
        // sockets only under that flag.
        for (const QString &entry : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            const auto m = socketName.match(entry);
            if (m.hasMatch())
                ports << m.captured(1).toInt();
        }
        std::sort(ports.begin(), ports.end());
        // A socket folder with no socket in it is still offered as a bare folder.
        if (ports.isEmpty())
            add(folder);
        for (const int port : ports)
            add(port == 5432 ? folder : folder + u':' + QString::number(port));
    }
    add(u"localhost"_s);
    return list;
}
