#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class Prompter;
class QTcpServer;
class QTcpSocket;
class TIniIo;

// The relay that tells the other workstations sharing one server database to rebuild their table
// boards. One workstation listens, the others connect to it; the only message is the three bytes
// "did". Everything runs on the UI thread with asynchronous sockets: nothing here ever waits, and a
// relay that is down only delays what the other boards show until their next rebuild.
//
// A client also sends a keep-alive (one LF) when it connects and whenever it has been quiet for a
// while; the server drops a connection that has sent neither within its idle limit. The server
// listens on every interface, IPv4 and IPv6. Since anyone who can reach the port may connect and
// talk, no single host may hold more than a handful of connections and each connection's notices
// are relayed at most once per rebuild gap. A connection that has spoken (a notice or a keep-alive)
// is a workstation as far as the server can tell, and no newcomer ever takes its place: a newcomer
// that finds no room takes the place of the oldest connection that has said nothing yet, or is
// closed at once, and one that says nothing is dropped after a few seconds. So a flood of
// connections only ever pushes out its own, and the workstations keep theirs.
class PeerLink : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8888;
    // More connections than any restaurant has workstations: a flood's newcomers share the places the
    // workstations leave, and each must stand long enough for a workstation among them to be heard.
    // Few enough that a misbehaving peer cannot use up the program's file handles.
    static constexpr int MaxConnections = 64;
    // A workstation needs one connection; a few more cover a reconnection whose old connection the
    // server has not yet seen go. A newcomer beyond it takes the place of its host's oldest one that
    // has said nothing yet, or is closed. Config::perAddressLimit may raise it where several
    // workstations share one machine.
    static constexpr int MaxPerAddress = 4;
    // The most a connection buffers between two reads; a read longer than "did" is discarded anyway.
    static constexpr qint64 ReadBufferCap = 4096;

    enum class Mode { Off, Server, Client };

    struct Config {
        QString role; // TAVRO.PORT: "SINGLE", "SVER" or "CLIENT"
        bool serverDatabase = false; // TAVRO.DATAOBJECT is "MSSQL"; an embedded database is always single
        QString host; // where a client connects: the host part of TAVRO.SERVER
        quint16 port = DefaultPort; // TAVRO.PEERPORT; 0 lets a server pick a free port
        int retryIntervalMs = 5000; // pause between two connection attempts of a client
        int connectTimeoutMs = 5000; // an attempt that has not connected by then is given up
        int rebuildGapMs = 250; // least time between two peer-caused rebuilds, or two relays of one connection
        int idleLimitMs = 60000; // a server drops a connection that sent nothing valid for this long
        // A workstation speaks as soon as its connection stands; a server drops a connection that has
        // said nothing valid this long after it came (at most the idle limit).
        int greetingLimitMs = 3000;
        int keepAliveMs = 20000; // a client that has been quiet this long sends a keep-alive
        int perAddressLimit = MaxPerAddress; // the most connections a server keeps from one host
    };

    // The relay's part of the settings. `role` is the text the main window read from TAVRO.PORT.
    static Config configFromSettings(const QString &role, const TIniIo &ini);

    PeerLink(Config config, Prompter &prompter, QObject *parent = nullptr);
    PeerLink(const QString &role, const TIniIo &ini, Prompter &prompter, QObject *parent = nullptr);
    ~PeerLink() override;

    // Opens the sockets the role asks for; the last step of showing the main window. A server
    // reports whether it listens; a client connects in the background and reports the first
    // connection once it stands. Calling it again while open does nothing.
    void open();
    // Closes the listening socket and every connection (server) or the connection (client).
    void close();

    // After this workstation changed table states: the server tells every client, a client tells
    // the server (which tells everyone, this client included). Other roles do nothing.
    void NotifyPeers();

    Mode mode() const { return m_mode; }
    const Config &config() const { return m_config; }
    bool isOpen() const { return m_open; }
    bool isListening() const;
    quint16 serverPort() const; // the port a server listens on; 0 when it does not
    int connectionCount() const { return int(m_connections.size()); }
    bool isConnected() const; // a client whose connection stands
    bool isRebuildPending() const { return m_rebuildTimer.isActive(); } // lets tests see that nothing is due

Q_SIGNALS:
    // Another workstation changed table states: rebuild the board. Requests arriving while one is
    // pending are merged, and rebuilds are spaced by Config::rebuildGapMs.
    void rebuildRequested();
    // A client's connection came up or went away.
    void connectedChanged(bool connected);

private:
    void openServer();
    void acceptConnections();
    void serverRead(QTcpSocket *socket);
    void dropConnection(QTcpSocket *socket);
    // Where a newcomer goes: beside the others, in the place of one that has said nothing yet, or away.
    struct Place {
        bool refused = false;
        QTcpSocket *replaces = nullptr;
    };
    Place placeFor(const QHostAddress &newcomer) const;
    void noteRefusal(const QHostAddress &newcomer);
    void relay(QTcpSocket *socket);
    void relayFrom(QTcpSocket *socket);
    static QHostAddress hostOf(const QTcpSocket *socket);

    void startAttempt();
    void scheduleAttempt();
    void clientConnected();
    void clientLost();
    void clientRead();
    void discardClient();
    void sendKeepAlive();

    void send(QTcpSocket *socket);
    void requestRebuild();
    void fireRebuild();
    static void closeSocket(QTcpSocket *socket, QObject *receiver);
    static bool isMessage(const QByteArray &read);
    enum class Read { Notice, KeepAlive, Other };
    static Read classify(const QByteArray &read);

    Config m_config;
    Prompter &m_prompter;
    Mode m_mode = Mode::Off;
    bool m_open = false;

    QTcpServer *m_server = nullptr;
    // What the server knows of one accepted connection.
    struct Peer {
        QHostAddress host; // the remote address, IPv4 ones in their plain form
        bool heard = false; // it sent a notice or a keep-alive
        QElapsedTimer lastRelay; // when a notice of it was last relayed
        QTimer *held = nullptr; // runs while a notice of it waits for its gap to end; owned by the socket
    };
    QList<QTcpSocket *> m_connections; // in the order they were accepted
    QHash<QTcpSocket *, Peer> m_peers;
    QElapsedTimer m_refusalLogged; // a flood is logged now and then, not at each newcomer
    int m_refusedUnlogged = 0;

    QTcpSocket *m_client = nullptr;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    QTimer m_keepAliveTimer;
    bool m_clientUp = false;
    bool m_announced = false; // the success message of this opening was shown
    bool m_everConnected = false; // a later connection is a reconnection after an outage
    bool m_notifyPending = false; // a notice this workstation could not send while the link was down
    bool m_failureLogged = false;

    QTimer m_rebuildTimer;
    QElapsedTimer m_lastRebuild;
};
