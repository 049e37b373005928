#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct Services;

// The database wizard without its window: which database hotel uses (the embedded file or the
// server) and the workstation's role. Its choices stay in memory until a finish has proved them
// (the server answers; the database is there and ours, or has been created); only then are they
// written, all at once under the settings lock, so that velmar never reads half of them or an
// untested server. A cancel writes nothing but the request to run the wizard again at the next
// start. Messages go through the services' prompter. The server database is
// `Services::serverDatabaseName` ("food"); the wizard creates it when missing but never drops or
// recreates one.
class DatabaseWizard {
public:
    enum class Page { Backend, Server, Network };
    enum class Backend { Embedded, Server };
    enum class Role { Single, Server, Client };
    // What a button led to: the wizard stays on its page, moved to another, or is done (the
    // program ends).
    enum class Outcome { Stayed, Moved, Ended };

    explicit DatabaseWizard(Services &services);
    ~DatabaseWizard();
    DatabaseWizard(const DatabaseWizard &) = delete;
    DatabaseWizard &operator=(const DatabaseWizard &) = delete;

    // Folders where a local server keeps its sockets ("/var/run/postgresql" by default).
    void setSocketFolders(const QStringList &folders) { m_socketFolders = folders; }
    // How long the server may take to answer a connection, in seconds.
    void setConnectTimeout(int seconds) { m_timeout = seconds; }
    // Called with every connection the wizard opens to the server (tests make statements fail there).
    void setConnectionHook(std::function<void(Database &)> hook) { m_hook = std::move(hook); }
    // Called whenever the page's status text changes, before the wizard waits for the server.
    void setStatusObserver(std::function<void(const QString &)> observer) { m_statusObserver = std::move(observer); }

    Page page() const { return m_page; }
    bool ended() const { return m_ended; }
    // The status line of the server page or of the network page.
    QString status() const { return m_status; }

    // Page 1.
    Backend backend() const { return m_backend; }
    void setBackend(Backend backend) { m_backend = backend; }
    // "完成(&F)", or "下一步(&N)" while the server is chosen.
    QString backendButtonCaption() const;
    // The embedded file: writes it and ends. The server: on to page 2.
    Outcome backendNext();

    // Page 2. The list is filled when the page is entered; its first entry is the one proposed.
    const QStringList &servers() const { return m_servers; }
    QString server() const { return m_server; }
    void setServer(const QString &server) { m_server = server; }
    bool integratedLogin() const { return m_integrated; }
    // Either login mode empties the password.
    void setIntegratedLogin(bool integrated);
    QString userName() const { return m_user; }
    void setUserName(const QString &user) { m_user = user; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    // Tries the server's maintenance database; on to page 3 when it answers.
    Outcome testServer();

    // Page 3.
    Role role() const { return m_role; }
    void setRole(Role role) { m_role = role; }
    // Makes sure the server database is there and ours (creating it for a single or server
    // workstation), writes the settings and ends; a refusal or failure stays on the page.
    Outcome finish();

    // "上一步(&P)".
    void back();
    // "取消(&C)" on any page, and the close box.
    void cancel();

    // The servers offered: the configured one, each local server found by its socket in
    // `socketFolders` (a folder, or "folder:port" for another port than 5432; a folder that is
    // present without sockets is offered as it is), and "localhost". No network is searched.
    static QStringList serverChoices(const QStringList &socketFolders, const QString &configured);
    // The connection to `database` on the chosen server, its values set one by one.
    ConnectionParams serverParams(const QString &database) const;

    // Texts of the wizard.
    static const QString ServerStatus; // "PostgreSQL服务器设置"
    static const QString NetworkStatus; // "单机/网络设置"

private:
    enum class Found { Missing, Empty, Ours, Foreign, Newer };
    void setStatus(const QString &status);
    std::unique_ptr<Database> connectTo(const QString &database) const;
    Found lookUp(Database &maintenance, const QString &name);
    bool makeDatabaseReady();
    bool checkClientDatabase();
    bool write(const QList<std::pair<QString, QString>> &entries);
    void fail(const QString &text);
    void end(const QString &text);

    Services &m_services;
    QStringList m_socketFolders;
    int m_timeout = 3;
    std::function<void(Database &)> m_hook;
    std::function<void(const QString &)> m_statusObserver;

    Page m_page = Page::Backend;
    bool m_ended = false;
    QString m_status;
    Backend m_backend = Backend::Embedded;
    QStringList m_servers;
    QString m_configuredServer;
    QString m_server;
    bool m_integrated = false;
    QString m_user;
    QString m_password;
    Role m_role = Role::Single;
};
