#include "IniIo.h"
#include "PeerLink.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <linux/sockios.h>
#include <sys/ioctl.h>

using namespace Qt::StringLiterals;

namespace {

const QString ServerOpened = u"服务器成功打开！"_s;
const QString ClientConnected = u"客户端连接成功！"_s;

// A port nobody listens on right now.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        qFatal("no free port");
    return probe.serverPort();
}

PeerLink::Config config(const QString &role, quint16 port, int rebuildGapMs = 20)
{
    PeerLink::Config c;
    c.role = role;
    c.serverDatabase = true;
    c.host = u"127.0.0.1"_s;
    c.port = port;
    c.retryIntervalMs = 100;
    c.connectTimeoutMs = 1000;
    c.rebuildGapMs = rebuildGapMs;
    // The sockets of the tests' own that only listen stay as long as a test needs them; the tests of
    // newcomers that say nothing set a short limit of their own.
    c.greetingLimitMs = c.idleLimitMs;
    return c;
}

// One workstation: its relay, what it was told to show and how often it was asked to rebuild.
struct Station {
    explicit Station(PeerLink::Config c)
        : link(std::make_unique<PeerLink>(std::move(c), prompter)), rebuilds(link.get(), &PeerLink::rebuildRequested)
    {
    }
    ScriptedPrompter prompter;
    std::unique_ptr<PeerLink> link;
    QSignalSpy rebuilds;
};

// A socket of the test's own, to control exactly what a peer sends and to see what it receives.
struct RawPeer {
    // `from` picks the source address, so that one test can act as several hosts.
    explicit RawPeer(quint16 port, const QHostAddress &from = {})
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        if (!from.isNull() && !socket.bind(from))
            qFatal("cannot bind %s", qPrintable(from.toString()));
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    QTcpSocket socket;
    QByteArray received;
};

// The n-th host of the loopback network beside 127.0.0.1, which the workstations use.
QHostAddress host(int n)
{
    return QHostAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 + quint32(n));
}

bool refusesConnections(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer t;
    t.start();
    while (probe.state() != QAbstractSocket::UnconnectedState && probe.state() != QAbstractSocket::ConnectedState
           && t.elapsed() < 2000)
        QTest::qWait(10);
    return probe.state() == QAbstractSocket::UnconnectedState
        && probe.error() == QAbstractSocket::ConnectionRefusedError;
}

// Whether all `from` wrote has been read on the far end: nothing waits in Qt's buffer or the system's
// on the way out, nor in the system's on the way in. Qt hands what it reads to its reader at once.
bool delivered(const QTcpSocket &from, const QTcpSocket &to)
{
    int unsent = -1;
    int unread = -1;
    return from.bytesToWrite() == 0 && ::ioctl(int(from.socketDescriptor()), SIOCOUTQ, &unsent) == 0 && unsent == 0
        && ::ioctl(int(to.socketDescriptor()), FIONREAD, &unread) == 0 && unread == 0;
}

bool deliveredBothWays(const QTcpSocket &a, const QTcpSocket &b)
{
    return delivered(a, b) && delivered(b, a);
}

// The connection of a client link, once it stands.
const QTcpSocket *socketOf(const PeerLink &client)
{
    for (const QTcpSocket *s : client.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
        if (s->state() == QAbstractSocket::ConnectedState)
            return s;
    return nullptr;
}

// A server link's end of the connection whose other end is `remote`.
const QTcpSocket *endOf(const PeerLink &server, const QTcpSocket &remote)
{
    for (const QTcpSocket *s : server.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
        if (s->state() == QAbstractSocket::ConnectedState && s->peerPort() == remote.localPort()
            && s->peerAddress().isEqual(remote.localAddress(), QHostAddress::TolerantConversion))
            return s;
    return nullptr;
}

// No notice of a server's connections waits for the end of its gap.
bool nothingHeld(const PeerLink &server)
{
    for (const QTcpSocket *s : server.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
        for (const QTimer *t : s->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            if (t->objectName() != u"idle"_s && t->isActive())
                return false;
    return true;
}

// Whatever the notices sent so far were going to cause has happened: nothing is on its way on the
// server's connections to the given clients and sockets, no notice waits for its gap and no station
// has a rebuild due. A connection the server has dropped counts once its other end has seen it go.
bool atRest(const PeerLink &server, const std::vector<const PeerLink *> &clients,
            const std::vector<const QTcpSocket *> &raw = {})
{
    if (server.isRebuildPending() || !nothingHeld(server))
        return false;
    std::vector<const QTcpSocket *> remotes = raw;
    for (const PeerLink *c : clients) {
        if (c->isRebuildPending())
            return false;
        if (const QTcpSocket *s = socketOf(*c))
            remotes.push_back(s);
    }
    for (const QTcpSocket *remote : remotes) {
        if (remote->state() != QAbstractSocket::ConnectedState)
            continue;
        const QTcpSocket *end = endOf(server, *remote);
        if (!end || !deliveredBothWays(*remote, *end))
            return false;
    }
    return true;
}

// Counts the connection attempts of a client link: each one makes a socket of its own.
class Attempts : public QObject {
public:
    explicit Attempts(PeerLink &link) { link.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++count;
        return false;
    }
};

// Lets `intervals` retry intervals go by, as a client without a server counts them: one attempt each.
void letRetriesRun(int intervals)
{
    Station clock(config(u"CLIENT"_s, freePort()));
    Attempts attempts(*clock.link);
    clock.link->open();
    QTRY_VERIFY_WITH_TIMEOUT(attempts.count > intervals, 5000);
}

// Connections that say nothing, from several hosts: each one the server drops is replaced at once
// by a new one from the same host, for as long as the flood goes on.
class Flood : public QObject {
public:
    Flood(quint16 port, const QList<QHostAddress> &hosts, int perHost) : m_port(port)
    {
        for (const QHostAddress &h : hosts)
            for (int i = 0; i < perHost; ++i)
                open(h);
    }
    void stop() { m_on = false; }
    int standing() const { return int(m_live.size()); } // connecting or connected
    int made = 0; // connections that stood
    qint64 longest = 0; // the longest one stood before the server dropped it, in ms

private:
    void open(const QHostAddress &from)
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->bind(from))
            qFatal("cannot bind %s", qPrintable(from.toString()));
        m_live.insert(socket);
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            ++made;
            m_since[socket].start();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, from] { gone(socket, from); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, from] {
            if (socket->state() == QAbstractSocket::UnconnectedState)
                gone(socket, from);
        });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }
    void gone(QTcpSocket *socket, const QHostAddress &from)
    {
        if (!m_live.remove(socket))
            return; // the error and the disconnection of one loss
        if (const auto since = m_since.constFind(socket); since != m_since.cend()) {
            longest = std::max(longest, since->elapsed());
            m_since.erase(since);
        }
        socket->deleteLater();
        if (m_on)
            open(from);
    }

    quint16 m_port;
    bool m_on = true;
    QSet<QTcpSocket *> m_live;
    QHash<QTcpSocket *, QElapsedTimer> m_since;
};

} // namespace

class TestPeerLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void settings_data();
    void settings();
    void serverAnnouncesOnceItListens();
    void listenFailureIsReported();
    void clientNoticeReachesEveryStation();
    void serverNoticeReachesClientsOnly();
    void everyValidNoticeIsForwarded();
    void mergedNoticesAreIgnoredByTheServer();
    void clientIgnoresMergedNoticesAndNeverForwards();
    void garbageIsIgnored_data();
    void garbageIsIgnored();
    void aThousandNoticesCauseFewRebuilds();
    void aBurstOfNotifiesArrivesAsOneNotice();
    void silentPeerDoesNotDisturb();
    void clientStartedBeforeItsServer();
    void serverGoesAwayAndComesBack();
    void closeReleasesSockets();
    void connectionsAreCapped();
    void silentConnectionsAreDropped();
    void newcomersThatSayNothingGoSoon();
    void quietClientsStay();
    void keepAliveBesideANoticeIsNoGarbage_data();
    void keepAliveBesideANoticeIsNoGarbage();
    void idleSocketsDoNotLockOutWorkstations();
    void squattersDoNotPushOutWorkstations();
    void aHostHoldsAHandfulOfConnections_data();
    void aHostHoldsAHandfulOfConnections();
    void aFloodOfNewcomersLeavesTheWorkstationsAlone();
    void aFloodIsRelayedOncePerGap();
    void aHeldNoticeGoesOutWhenTheGapEnds();
    void noSocketWithoutSharedDatabase_data();
    void noSocketWithoutSharedDatabase();
    void closingFromItsOwnSignalsIsSafe();
    void destroyedWhileConnecting();

private:
    // A listening server on a free port and `clients` connected clients, each announced once.
    void startNetwork(int clients, int rebuildGapMs = 20);
    // atRest() for the server and clients of startNetwork() and the given sockets of the test's own.
    bool networkAtRest(const std::vector<const QTcpSocket *> &raw = {}) const;
    // The server and every client of m_clients have rebuilt `times` times in all.
    bool rebuiltEverywhere(int times) const;

    std::unique_ptr<Station> m_server;
    std::vector<std::unique_ptr<Station>> m_clients;
};

void TestPeerLink::cleanup()
{
    m_clients.clear();
    m_server.reset();
}

void TestPeerLink::startNetwork(int clients, int rebuildGapMs)
{
    m_server = std::make_unique<Station>(config(u"SVER"_s, 0, rebuildGapMs));
    m_server->link->open();
    QVERIFY(m_server->link->isListening());
    const quint16 port = m_server->link->serverPort();
    for (int i = 0; i < clients; ++i) {
        m_clients.push_back(std::make_unique<Station>(config(u"CLIENT"_s, port, rebuildGapMs)));
        m_clients.back()->link->open();
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), clients, 3000);
    for (const auto &c : m_clients) {
        QTRY_VERIFY_WITH_TIMEOUT(c->link->isConnected(), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(c->prompter.texts(), QStringList{ClientConnected}, 3000);
    }
}

bool TestPeerLink::networkAtRest(const std::vector<const QTcpSocket *> &raw) const
{
    std::vector<const PeerLink *> clients;
    for (const auto &c : m_clients)
        clients.push_back(c->link.get());
    return atRest(*m_server->link, clients, raw);
}

bool TestPeerLink::rebuiltEverywhere(int times) const
{
    if (m_server->rebuilds.count() != times)
        return false;
    for (const auto &c : m_clients)
        if (c->rebuilds.count() != times)
            return false;
    return true;
}

void TestPeerLink::settings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("role");
    QTest::addColumn<PeerLink::Mode>("mode");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const QString shared = u"[TAVRO]\r\nDATAOBJECT=MSSQL\r\n"_s;
    QTest::newRow("plain host") << shared + u"SERVER=db.lan\r\n"_s << u"CLIENT"_s << PeerLink::Mode::Client
                                << u"db.lan"_s << 8888;
    QTest::newRow("database port with colon")
        << shared + u"SERVER=db.lan:5432\r\n"_s << u"CLIENT"_s << PeerLink::Mode::Client << u"db.lan"_s << 8888;
    QTest::newRow("database port with comma")
        << shared + u"SERVER=10.0.0.7,5433\r\n"_s << u"SVER"_s << PeerLink::Mode::Server << u"10.0.0.7"_s << 8888;
    QTest::newRow("this machine") << shared + u"SERVER=(local)\r\n"_s << u"CLIENT"_s << PeerLink::Mode::Client
                                  << u"localhost"_s << 8888;
    QTest::newRow("socket folder") << shared + u"SERVER=/var/run/postgresql\r\n"_s << u"CLIENT"_s
                                   << PeerLink::Mode::Client << u"localhost"_s << 8888;
    QTest::newRow("peer port") << shared + u"SERVER=db.lan\r\nPEERPORT=9123\r\n"_s << u"CLIENT"_s
                               << PeerLink::Mode::Client << u"db.lan"_s << 9123;
    QTest::newRow("peer port not a number") << shared + u"SERVER=db.lan\r\nPEERPORT=abc\r\n"_s << u"CLIENT"_s
                                            << PeerLink::Mode::Client << u"db.lan"_s << 8888;
    QTest::newRow("peer port zero") << shared + u"SERVER=db.lan\r\nPEERPORT=0\r\n"_s << u"SVER"_s
                                    << PeerLink::Mode::Server << u"db.lan"_s << 8888;
    QTest::newRow("peer port negative") << shared + u"SERVER=db.lan\r\nPEERPORT=-5\r\n"_s << u"SVER"_s
                                        << PeerLink::Mode::Server << u"db.lan"_s << 8888;
    QTest::newRow("peer port too large") << shared + u"SERVER=db.lan\r\nPEERPORT=70000\r\n"_s << u"SVER"_s
                                         << PeerLink::Mode::Server << u"db.lan"_s << 8888;
    QTest::newRow("single") << shared + u"SERVER=db.lan\r\n"_s << u"SINGLE"_s << PeerLink::Mode::Off << u"db.lan"_s
                            << 8888;
    QTest::newRow("embedded server") << u"[TAVRO]\r\nDATAOBJECT=ACCESS\r\nSERVER=db.lan\r\n"_s << u"SVER"_s
                                     << PeerLink::Mode::Off << u"db.lan"_s << 8888;
    QTest::newRow("embedded client") << u"[TAVRO]\r\nDATAOBJECT=ACCESS\r\nSERVER=db.lan\r\n"_s << u"CLIENT"_s
                                     << PeerLink::Mode::Off << u"db.lan"_s << 8888;
    QTest::newRow("no database kind") << u"[TAVRO]\r\nSERVER=db.lan\r\n"_s << u"SVER"_s << PeerLink::Mode::Off
                                      << u"db.lan"_s << 8888;
}

void TestPeerLink::settings()
{
    QFETCH(QString, settings);
    QFETCH(QString, role);
    QFETCH(PeerLink::Mode, mode);
    QFETCH(QString, host);
    QFETCH(int, port);

    TempHome home;
    home.writeSettings(settings);
    TIniIo ini(home.settingsPath());
    ScriptedPrompter prompter;
    PeerLink link(role, ini, prompter);
    QCOMPARE(link.mode(), mode);
    QCOMPARE(link.config().role, role);
    QCOMPARE(link.config().host, host);
    QCOMPARE(int(link.config().port), port);
    QVERIFY(!link.isOpen());
}

void TestPeerLink::serverAnnouncesOnceItListens()
{
    Station server(config(u"SVER"_s, 0));
    server.link->open();
    QVERIFY(server.link->isListening());
    QVERIFY(server.link->serverPort() != 0);
    QCOMPARE(server.prompter.messages().size(), 1);
    const Prompter::Message &m = server.prompter.messages().front();
    QCOMPARE(m.icon, Prompter::Icon::Information);
    QCOMPARE(m.caption, u"提示"_s);
    QCOMPARE(m.text, ServerOpened);

    RawPeer peer(server.link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 1, 3000);

    const quint16 port = server.link->serverPort();
    server.link->open(); // already open
    QCOMPARE(server.prompter.texts(), QStringList{ServerOpened});
    QCOMPARE(server.link->serverPort(), port);
    QCOMPARE(server.link->connectionCount(), 1);
}

void TestPeerLink::listenFailureIsReported()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::Any, 0));
    Station server(config(u"SVER"_s, occupant.serverPort()));
    server.link->open();
    QVERIFY(!server.link->isListening());
    QCOMPARE(server.link->serverPort(), quint16(0));
    QCOMPARE(server.prompter.messages().size(), 1);
    const Prompter::Message &m = server.prompter.messages().front();
    QCOMPARE(m.icon, Prompter::Icon::Warning);
    QCOMPARE(m.caption, u"提示"_s);
    const QString expected = u"刷新服务无法在端口 %1 上打开："_s.arg(occupant.serverPort());
    QVERIFY2(m.text.startsWith(expected) && m.text.size() > expected.size(), qPrintable(m.text));

    server.link->NotifyPeers(); // nobody to tell; must not fail
    QVERIFY(!server.link->isRebuildPending());
    QCOMPARE(server.rebuilds.count(), 0);
}

void TestPeerLink::clientNoticeReachesEveryStation()
{
    startNetwork(3);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_server->prompter.texts(), QStringList{ServerOpened});

    m_clients[1]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000); // the sender too
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest(), 3000);
    QCOMPARE(m_server->rebuilds.count(), 1);
    for (const auto &c : m_clients) {
        QCOMPARE(c->rebuilds.count(), 1);
        QCOMPARE(c->prompter.texts(), QStringList{ClientConnected});
    }
    QCOMPARE(m_server->prompter.texts(), QStringList{ServerOpened});
}

void TestPeerLink::serverNoticeReachesClientsOnly()
{
    startNetwork(3);
    if (QTest::currentTestFailed())
        return;
    m_server->link->NotifyPeers();
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest(), 3000);
    QCOMPARE(m_server->rebuilds.count(), 0);
    for (const auto &c : m_clients)
        QCOMPARE(c->rebuilds.count(), 1);
}

void TestPeerLink::everyValidNoticeIsForwarded()
{
    startNetwork(2);
    if (QTest::currentTestFailed())
        return;
    RawPeer observer(m_server->link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 3, 3000);

    for (int i = 1; i <= 3; ++i) {
        m_clients[0]->link->NotifyPeers();
        QTRY_COMPARE_WITH_TIMEOUT(observer.received.size(), 3 * i, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), i, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(m_clients[0]->rebuilds.count(), i, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(m_clients[1]->rebuilds.count(), i, 3000);
    }
    QCOMPARE(observer.received, QByteArray("diddiddid"));
}

void TestPeerLink::mergedNoticesAreIgnoredByTheServer()
{
    startNetwork(2);
    if (QTest::currentTestFailed())
        return;
    RawPeer peer(m_server->link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 3, 3000);

    peer.send("diddid");
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest({&peer.socket}), 3000);
    QCOMPARE(m_server->rebuilds.count(), 0);
    for (const auto &c : m_clients)
        QCOMPARE(c->rebuilds.count(), 0);
    QCOMPARE(peer.received, QByteArray());

    // The same peer is heard when it says it properly.
    peer.send("did");
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("did"), 3000);
}

void TestPeerLink::clientIgnoresMergedNoticesAndNeverForwards()
{
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    Station client(config(u"CLIENT"_s, relay.serverPort()));
    client.link->open();
    QTRY_VERIFY_WITH_TIMEOUT(relay.hasPendingConnections(), 3000);
    std::unique_ptr<QTcpSocket> toClient(relay.nextPendingConnection());
    QTRY_VERIFY_WITH_TIMEOUT(client.link->isConnected(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(client.prompter.texts(), QStringList{ClientConnected}, 3000);
    // The keep-alive it says on connecting.
    QTRY_VERIFY_WITH_TIMEOUT(toClient->bytesAvailable() > 0, 3000);
    QCOMPARE(toClient->readAll(), QByteArray("\n"));

    // Nothing but this socket talks to the client: once all is read both ways and no rebuild is due,
    // nothing more comes.
    const auto settled = [&] {
        const QTcpSocket *own = socketOf(*client.link);
        return own && deliveredBothWays(*own, *toClient) && !client.link->isRebuildPending();
    };
    toClient->write("diddid");
    toClient->flush();
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 3000);
    QCOMPARE(client.rebuilds.count(), 0);

    toClient->write("did");
    toClient->flush();
    QTRY_COMPARE_WITH_TIMEOUT(client.rebuilds.count(), 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 3000);
    QCOMPARE(client.rebuilds.count(), 1);
    QCOMPARE(toClient->bytesAvailable(), 0); // nothing sent back
    QCOMPARE(client.prompter.texts(), QStringList{ClientConnected});
}

void TestPeerLink::garbageIsIgnored_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("text") << QByteArray("hello");
    QTest::newRow("upper case") << QByteArray("DID");
    QTest::newRow("with line end") << QByteArray("did\r\n");
    QTest::newRow("with terminator") << QByteArray("did", 4);
    QTest::newRow("leading zero byte") << QByteArray("\0did", 4);
    QTest::newRow("short") << QByteArray("di");
    QTest::newRow("long") << QByteArray("didd");
    QTest::newRow("flood") << QByteArray(200000, 'x');
}

void TestPeerLink::garbageIsIgnored()
{
    QFETCH(QByteArray, garbage);
    startNetwork(2);
    if (QTest::currentTestFailed())
        return;
    RawPeer peer(m_server->link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 3, 3000);

    peer.send(garbage);
    QTRY_COMPARE_WITH_TIMEOUT(peer.socket.bytesToWrite(), 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest({&peer.socket}), 3000);
    QCOMPARE(m_server->rebuilds.count(), 0);
    for (const auto &c : m_clients)
        QCOMPARE(c->rebuilds.count(), 0);

    // The relay still works for everyone.
    m_clients[0]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
}

void TestPeerLink::aThousandNoticesCauseFewRebuilds()
{
    constexpr int Gap = 100;
    startNetwork(2, Gap);
    if (QTest::currentTestFailed())
        return;
    RawPeer flooder(m_server->link->serverPort());
    RawPeer observer(m_server->link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 4, 3000);

    // The first notice goes out at once; each later one leaves the flooder on its own and is sent
    // once the system has taken the previous one, so that most arrive as reads of their own.
    constexpr int Notices = 1000;
    QElapsedTimer elapsed;
    elapsed.start();
    flooder.send("did");
    QTRY_COMPARE_WITH_TIMEOUT(observer.received, QByteArray("did"), 3000);
    for (int i = 1; i < Notices; ++i) {
        flooder.send("did");
        while (flooder.socket.bytesToWrite() > 0 && elapsed.elapsed() < 20000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Until the last notice held for its gap has gone out and reached everyone.
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest({&flooder.socket, &observer.socket}), 5000);
    const qint64 ms = elapsed.elapsed();

    const qsizetype bound = ms / Gap + 2;
    const auto report = [ms](qsizetype n, const char *what = "rebuilds") {
        return u"%1 %2 in %3 ms"_s.arg(n).arg(QLatin1StringView(what)).arg(ms).toUtf8();
    };
    // Relayed at most once a gap, and only ever as whole notices.
    const qsizetype relayed = observer.received.size() / 3;
    QCOMPARE(observer.received, QByteArray("did").repeated(relayed));
    QVERIFY2(relayed <= bound, report(relayed, "relays").constData());
    QVERIFY(m_server->rebuilds.count() >= 1);
    QVERIFY2(m_server->rebuilds.count() <= bound, report(m_server->rebuilds.count()).constData());
    for (const auto &c : m_clients) {
        QVERIFY(c->rebuilds.count() >= 1);
        QVERIFY2(c->rebuilds.count() <= bound, report(c->rebuilds.count()).constData());
    }

    // Afterwards the relay works as before.
    m_server->rebuilds.clear();
    for (const auto &c : m_clients)
        c->rebuilds.clear();
    m_clients[1]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
}

void TestPeerLink::aBurstOfNotifiesArrivesAsOneNotice()
{
    startNetwork(3);
    if (QTest::currentTestFailed())
        return;
    // Sent back to back, a thousand notices would reach each peer merged into reads it ignores.
    for (int i = 0; i < 1000; ++i)
        m_server->link->NotifyPeers();
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest(), 3000);
    for (const auto &c : m_clients)
        QCOMPARE(c->rebuilds.count(), 1);
    QCOMPARE(m_server->rebuilds.count(), 0);

    for (const auto &c : m_clients)
        c->rebuilds.clear();
    for (int i = 0; i < 1000; ++i)
        m_clients[2]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest(), 3000);
    QCOMPARE(m_server->rebuilds.count(), 1);
}

void TestPeerLink::silentPeerDoesNotDisturb()
{
    startNetwork(2);
    if (QTest::currentTestFailed())
        return;
    // Connects, never speaks and never reads.
    QTcpSocket silent;
    silent.setReadBufferSize(1);
    silent.connectToHost(QHostAddress::LocalHost, m_server->link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 3, 3000);

    for (int i = 1; i <= 20; ++i) {
        m_server->link->NotifyPeers();
        for (const auto &c : m_clients)
            QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), i, 3000);
    }
    m_clients[0]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    QCOMPARE(m_server->link->connectionCount(), 3);
}

void TestPeerLink::clientStartedBeforeItsServer()
{
    const quint16 port = freePort();
    Station client(config(u"CLIENT"_s, port));
    QSignalSpy changes(client.link.get(), &PeerLink::connectedChanged);
    Attempts attempts(*client.link);
    QElapsedTimer t;
    t.start();
    client.link->open();
    QVERIFY2(t.elapsed() < 500, "open() waited for the server");
    QVERIFY(!client.link->isConnected());

    QTRY_VERIFY_WITH_TIMEOUT(attempts.count >= 5, 5000); // several attempts fail meanwhile
    QVERIFY(!client.link->isConnected());
    QCOMPARE(client.prompter.texts(), QStringList());
    QCOMPARE(changes.count(), 0);

    Station server(config(u"SVER"_s, port));
    server.link->open();
    QVERIFY(server.link->isListening());
    QTRY_VERIFY_WITH_TIMEOUT(client.link->isConnected(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(client.prompter.texts(), QStringList{ClientConnected}, 3000);
    QCOMPARE(client.prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(client.prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.front().front().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(atRest(*server.link, {client.link.get()}), 3000);
    QCoreApplication::sendPostedEvents(); // a message would be on its way as a queued call
    QCOMPARE(client.prompter.texts(), QStringList{ClientConnected});
    QCOMPARE(server.link->connectionCount(), 1);
    QCOMPARE(client.rebuilds.count(), 0); // a first connection is no reason to rebuild

    client.link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(server.rebuilds.count(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(client.rebuilds.count(), 1, 3000);
}

void TestPeerLink::serverGoesAwayAndComesBack()
{
    startNetwork(2);
    if (QTest::currentTestFailed())
        return;
    const quint16 port = m_server->link->serverPort();
    QSignalSpy changes(m_clients[1]->link.get(), &PeerLink::connectedChanged);

    m_server.reset();
    for (const auto &c : m_clients)
        QTRY_VERIFY_WITH_TIMEOUT(!c->link->isConnected(), 3000);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.front().front().toBool(), false);

    std::vector<std::unique_ptr<Attempts>> attempts;
    for (const auto &c : m_clients)
        attempts.push_back(std::make_unique<Attempts>(*c->link));
    m_clients[0]->link->NotifyPeers(); // a change made while the server is away
    for (const auto &a : attempts)
        QTRY_VERIFY_WITH_TIMEOUT(a->count >= 4, 5000);
    for (const auto &c : m_clients) {
        QCOMPARE(c->prompter.texts(), QStringList{ClientConnected});
        QCOMPARE(c->rebuilds.count(), 0);
    }

    m_server = std::make_unique<Station>(config(u"SVER"_s, port));
    m_server->link->open();
    QVERIFY(m_server->link->isListening());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 2, 3000);
    for (const auto &c : m_clients)
        QTRY_VERIFY_WITH_TIMEOUT(c->link->isConnected(), 3000);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.back().front().toBool(), true);

    // The change made meanwhile reaches the server and, through it, everyone; the reconnected
    // boards catch up on what they missed.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &c : m_clients)
        QTRY_VERIFY_WITH_TIMEOUT(c->rebuilds.count() >= 1, 3000);

    QTRY_VERIFY_WITH_TIMEOUT(networkAtRest(), 3000);
    QCoreApplication::sendPostedEvents(); // a message would be on its way as a queued call
    for (const auto &c : m_clients) {
        QCOMPARE(c->prompter.texts(), QStringList{ClientConnected}); // shown for the first connection only
        c->rebuilds.clear();
    }
    m_server->link->NotifyPeers();
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);
}

void TestPeerLink::closeReleasesSockets()
{
    startNetwork(2);
    if (QTest::currentTestFailed())
        return;
    const quint16 port = m_server->link->serverPort();

    m_clients[0]->link->close();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 1, 3000);
    QVERIFY(!m_clients[0]->link->isConnected());

    m_server->link->close();
    QVERIFY(!m_server->link->isListening());
    QCOMPARE(m_server->link->connectionCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_clients[1]->link->isConnected(), 3000);
    QVERIFY(refusesConnections(port));

    // A closed client tries no more: a new server on the port sees only the open client.
    Attempts closedAttempts(*m_clients[0]->link);
    Station again(config(u"SVER"_s, port));
    again.link->open();
    QTRY_COMPARE_WITH_TIMEOUT(again.link->connectionCount(), 1, 3000);
    letRetriesRun(3);
    QCOMPARE(closedAttempts.count, 0);
    QCOMPARE(again.link->connectionCount(), 1);

    // Notices after closing go nowhere.
    m_server->link->NotifyPeers();
    m_clients[0]->link->NotifyPeers();
    QVERIFY(!m_server->link->isRebuildPending());
    QVERIFY(!m_clients[0]->link->isRebuildPending());
    QTRY_VERIFY_WITH_TIMEOUT(atRest(*again.link, {m_clients[1]->link.get()}), 3000);
    QCOMPARE(again.rebuilds.count(), 0);
    QCOMPARE(m_clients[1]->rebuilds.count(), 1); // caught up once on reconnecting
}

void TestPeerLink::connectionsAreCapped()
{
    Station server(config(u"SVER"_s, 0));
    server.link->open();
    const int extra = 5;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < PeerLink::MaxConnections + extra; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(peers.back()->bind(host(i))); // one each, as workstations are
        peers.back()->connectToHost(QHostAddress::LocalHost, server.link->serverPort());
    }
    const auto dropped = [&] {
        return int(std::count_if(peers.begin(), peers.end(),
                                 [](const auto &p) { return p->state() == QAbstractSocket::UnconnectedState; }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(dropped(), extra, 3000);
    QCOMPARE(server.link->connectionCount(), PeerLink::MaxConnections);

    // A slot that frees up is taken by the next workstation.
    for (auto &p : peers) {
        if (p->state() == QAbstractSocket::ConnectedState) {
            p->abort();
            break;
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), PeerLink::MaxConnections - 1, 3000);
    Station client(config(u"CLIENT"_s, server.link->serverPort()));
    client.link->open();
    QTRY_VERIFY_WITH_TIMEOUT(client.link->isConnected(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), PeerLink::MaxConnections, 3000);
}

void TestPeerLink::silentConnectionsAreDropped()
{
    PeerLink::Config c = config(u"SVER"_s, 0);
    c.idleLimitMs = 300;
    Station server(c);
    server.link->open();
    RawPeer silent(server.link->serverPort());
    RawPeer garbage(server.link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 2, 3000);
    QElapsedTimer t;
    t.start();
    garbage.send("hello");
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 0, 3000);
    QVERIFY2(t.elapsed() >= 250, "dropped before the idle limit");
    QTRY_COMPARE_WITH_TIMEOUT(silent.socket.state(), QAbstractSocket::UnconnectedState, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(garbage.socket.state(), QAbstractSocket::UnconnectedState, 3000);
}

void TestPeerLink::newcomersThatSayNothingGoSoon()
{
    constexpr int Limit = 300; // the idle limit stays a minute
    PeerLink::Config c = config(u"SVER"_s, 0);
    c.greetingLimitMs = Limit;
    Station server(c);
    server.link->open();
    const quint16 port = server.link->serverPort();
    QElapsedTimer t;
    t.start();
    RawPeer silent(port, host(0));
    RawPeer garbage(port, host(0));
    RawPeer speaker(port, host(1));
    QObject::connect(&garbage.socket, &QTcpSocket::connected, &garbage.socket, [&] { garbage.send("hello"); });
    QObject::connect(&speaker.socket, &QTcpSocket::connected, &speaker.socket, [&] { speaker.send("\n"); });
    Station client(config(u"CLIENT"_s, port));
    client.link->open();
    QTRY_COMPARE_WITH_TIMEOUT(silent.socket.state(), QAbstractSocket::UnconnectedState, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(garbage.socket.state(), QAbstractSocket::UnconnectedState, 3000);
    QVERIFY2(t.elapsed() >= Limit * 9 / 10, qPrintable(u"dropped after %1 ms"_s.arg(t.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 2, 3000);

    // Those that spoke outlive another newcomer's limit too: theirs is the idle limit.
    RawPeer later(port, host(0));
    QTRY_COMPARE_WITH_TIMEOUT(later.socket.state(), QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(server.link->connectionCount(), 2);
    QVERIFY(speaker.connected());
    QVERIFY(client.link->isConnected());
    client.link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(speaker.received, QByteArray("did"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(client.rebuilds.count(), 1, 3000);
}

void TestPeerLink::quietClientsStay()
{
    constexpr int IdleLimit = 300;
    constexpr int KeepAlive = 100;
    PeerLink::Config sc = config(u"SVER"_s, 0);
    sc.idleLimitMs = IdleLimit;
    m_server = std::make_unique<Station>(sc);
    m_server->link->open();
    QVERIFY(m_server->link->isListening());
    for (int i = 0; i < 2; ++i) {
        PeerLink::Config cc = config(u"CLIENT"_s, m_server->link->serverPort());
        cc.keepAliveMs = KeepAlive;
        m_clients.push_back(std::make_unique<Station>(cc));
        m_clients.back()->link->open();
    }
    QSignalSpy changes(m_clients[0]->link.get(), &PeerLink::connectedChanged);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 2, 3000);
    for (const auto &client : m_clients)
        QTRY_VERIFY_WITH_TIMEOUT(client->link->isConnected(), 3000);

    // Quiet for several idle limits, as workstations are between two changes: the server has taken
    // that many keep-alives on each connection, every one a read of its own.
    std::vector<std::unique_ptr<QSignalSpy>> reads;
    for (const auto &client : m_clients) {
        const QTcpSocket *end = endOf(*m_server->link, *socketOf(*client->link));
        QVERIFY(end);
        reads.push_back(std::make_unique<QSignalSpy>(end, &QTcpSocket::readyRead));
    }
    for (const auto &r : reads)
        QTRY_VERIFY_WITH_TIMEOUT(r->count() >= 4 * IdleLimit / KeepAlive, 10000);
    QCOMPARE(m_server->link->connectionCount(), 2);
    for (const auto &client : m_clients) {
        QVERIFY(client->link->isConnected());
        QCOMPARE(client->rebuilds.count(), 0); // a keep-alive is no notice
        QCOMPARE(client->prompter.texts(), QStringList{ClientConnected});
    }
    QCOMPARE(changes.count(), 1); // the connection came up once and stayed
    QCOMPARE(m_server->rebuilds.count(), 0);

    m_clients[0]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 1, 3000);
    for (const auto &client : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->rebuilds.count(), 1, 3000);
}

void TestPeerLink::keepAliveBesideANoticeIsNoGarbage_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<bool>("notice");
    QTest::newRow("keep-alive then notice") << QByteArray("\ndid") << true;
    QTest::newRow("notice then keep-alive") << QByteArray("did\n") << true;
    QTest::newRow("keep-alives only") << QByteArray("\n\n") << false;
    QTest::newRow("two notices") << QByteArray("\ndid\ndid") << false;
    QTest::newRow("with carriage return") << QByteArray("did\r\n") << false;
}

void TestPeerLink::keepAliveBesideANoticeIsNoGarbage()
{
    QFETCH(QByteArray, read);
    QFETCH(bool, notice);
    Station server(config(u"SVER"_s, 0));
    server.link->open();
    RawPeer peer(server.link->serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 1, 3000);
    peer.send(read);
    if (notice) {
        QTRY_COMPARE_WITH_TIMEOUT(server.rebuilds.count(), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("did"), 3000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(peer.socket.bytesToWrite(), 0, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(atRest(*server.link, {}, {&peer.socket}), 3000);
        QCOMPARE(server.rebuilds.count(), 0);
        QCOMPARE(peer.received, QByteArray());
    }
}

void TestPeerLink::idleSocketsDoNotLockOutWorkstations()
{
    Station server(config(u"SVER"_s, 0));
    server.link->open();
    // Sockets that connect and never speak fill every place, two from each host, as many as the
    // two workstations hold from theirs.
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < PeerLink::MaxConnections; ++i)
        idle.push_back(std::make_unique<RawPeer>(server.link->serverPort(), host(i / 2)));
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), PeerLink::MaxConnections, 3000);

    std::vector<std::unique_ptr<Station>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<Station>(config(u"CLIENT"_s, server.link->serverPort())));
        clients.back()->link->open();
    }
    std::vector<std::unique_ptr<RawPeer>> more;
    for (const auto &client : clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->prompter.texts(), QStringList{ClientConnected}, 3000);
    const auto dropped = [&] {
        return int(std::count_if(idle.begin(), idle.end(),
                                 [](const auto &p) { return p->socket.state() == QAbstractSocket::UnconnectedState; }));
    };
    const auto settled = [&] {
        std::vector<const QTcpSocket *> raw;
        for (const auto &p : idle)
            raw.push_back(&p->socket);
        for (const auto &p : more)
            raw.push_back(&p->socket);
        return atRest(*server.link, {clients[0]->link.get(), clients[1]->link.get()}, raw);
    };
    // Idle sockets made room.
    QTRY_COMPARE_WITH_TIMEOUT(dropped(), 2, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 3000);
    QCOMPARE(server.link->connectionCount(), PeerLink::MaxConnections);
    for (const auto &client : clients)
        QVERIFY(client->link->isConnected());

    // More idle sockets push out idle ones, never the workstations.
    for (int i = 0; i < 3; ++i)
        more.push_back(std::make_unique<RawPeer>(server.link->serverPort(), host(100 + i)));
    QTRY_COMPARE_WITH_TIMEOUT(dropped(), 5, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 3000);
    for (const auto &client : clients)
        QVERIFY(client->link->isConnected());

    clients[0]->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(server.rebuilds.count(), 1, 3000);
    for (const auto &client : clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->rebuilds.count(), 1, 3000);
}

void TestPeerLink::squattersDoNotPushOutWorkstations()
{
    m_server = std::make_unique<Station>(config(u"SVER"_s, 0));
    m_server->link->open();
    const quint16 port = m_server->link->serverPort();

    // Two workstations are in, and each has been heard.
    for (int i = 0; i < 2; ++i) {
        m_clients.push_back(std::make_unique<Station>(config(u"CLIENT"_s, port)));
        m_clients.back()->link->open();
    }
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (const auto &client : m_clients) {
        QTRY_VERIFY_WITH_TIMEOUT(client->link->isConnected(), 3000);
        changes.push_back(std::make_unique<QSignalSpy>(client->link.get(), &PeerLink::connectedChanged));
    }
    for (int i = 0; i < 2; ++i) {
        m_clients[i]->link->NotifyPeers();
        QTRY_VERIFY_WITH_TIMEOUT(rebuiltEverywhere(i + 1), 3000);
    }

    // Sixteen hosts each try more connections than a host may hold, and every one of them keeps
    // talking: on connecting, then a keep-alive now and then, as a workstation does.
    constexpr int Hosts = PeerLink::MaxConnections / PeerLink::MaxPerAddress;
    std::vector<std::unique_ptr<RawPeer>> squatters;
    const auto squat = [&](int hostNumber) {
        auto peer = std::make_unique<RawPeer>(port, host(hostNumber));
        RawPeer *p = peer.get();
        QObject::connect(&p->socket, &QTcpSocket::connected, &p->socket, [p] { p->send("\n"); });
        auto *talk = new QTimer(&p->socket);
        QObject::connect(talk, &QTimer::timeout, &p->socket, [p] {
            if (p->connected())
                p->send("\n");
        });
        talk->start(50);
        squatters.push_back(std::move(peer));
    };
    for (int h = 0; h < Hosts; ++h)
        for (int i = 0; i < PeerLink::MaxPerAddress + 1; ++i)
            squat(h);
    const auto standing = [&] {
        return int(std::count_if(squatters.begin(), squatters.end(), [](const auto &p) { return p->connected(); }));
    };
    // They take every place the workstations leave, each host a handful at most.
    QTRY_COMPARE_WITH_TIMEOUT(standing(), PeerLink::MaxConnections - 2, 5000);
    QCOMPARE(m_server->link->connectionCount(), PeerLink::MaxConnections);
    m_clients[0]->link->NotifyPeers();
    QTRY_VERIFY_WITH_TIMEOUT(rebuiltEverywhere(3), 3000);

    // Once the server has heard them all, every place is held by one that has spoken: a new host's
    // squatters are closed at once.
    const auto allHeard = [&] {
        for (const auto &p : squatters) {
            if (!p->connected())
                continue;
            const QTcpSocket *end = endOf(*m_server->link, p->socket);
            if (!end || !delivered(p->socket, *end))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allHeard(), 5000);
    const qsizetype firstNew = qsizetype(squatters.size());
    for (int i = 0; i < PeerLink::MaxPerAddress + 1; ++i)
        squat(Hosts);
    const auto newHostClosed = [&] {
        return std::all_of(squatters.begin() + firstNew, squatters.end(),
                           [](const auto &p) { return p->socket.state() == QAbstractSocket::UnconnectedState; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(newHostClosed(), 3000);
    QCOMPARE(standing(), PeerLink::MaxConnections - 2);
    QCOMPARE(m_server->link->connectionCount(), PeerLink::MaxConnections);
    m_clients[1]->link->NotifyPeers();
    QTRY_VERIFY_WITH_TIMEOUT(rebuiltEverywhere(4), 3000);

    // A place a squatter gives up goes to the next that asks: a third workstation.
    const auto leaving = std::find_if(squatters.begin(), squatters.end(), [](const auto &p) { return p->connected(); });
    QVERIFY(leaving != squatters.end());
    (*leaving)->socket.abort();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), PeerLink::MaxConnections - 1, 3000);
    m_clients.push_back(std::make_unique<Station>(config(u"CLIENT"_s, port)));
    m_clients.back()->link->open();
    QTRY_VERIFY_WITH_TIMEOUT(m_clients.back()->link->isConnected(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), PeerLink::MaxConnections, 3000);
    m_clients.back()->link->NotifyPeers();
    QTRY_COMPARE_WITH_TIMEOUT(m_clients.back()->rebuilds.count(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->rebuilds.count(), 5, 3000);
    for (int i = 0; i < 2; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(m_clients[i]->rebuilds.count(), 5, 3000);

    // The first two never lost their connections.
    for (const auto &c : changes)
        QCOMPARE(c->count(), 0);
    for (const auto &client : m_clients)
        QCOMPARE(client->prompter.texts(), QStringList{ClientConnected});
}

void TestPeerLink::aHostHoldsAHandfulOfConnections_data()
{
    QTest::addColumn<QList<int>>("silent"); // those of the host's connections that never speak
    QTest::addColumn<int>("replaced");
    // The newcomer has said nothing yet; those that have spoken keep their places.
    QTest::newRow("all speak: the newcomer is closed") << QList<int>{} << PeerLink::MaxPerAddress;
    QTest::newRow("the silent one goes") << QList<int>{2} << 2;
    QTest::newRow("the oldest silent one goes") << QList<int>{1, 3} << 1;
}

void TestPeerLink::aHostHoldsAHandfulOfConnections()
{
    QFETCH(QList<int>, silent);
    QFETCH(int, replaced);
    Station server(config(u"SVER"_s, 0));
    server.link->open();
    const quint16 port = server.link->serverPort();
    RawPeer other(port, host(1));
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 1, 3000);

    // One at a time, each heard by the server before the next comes.
    std::vector<std::unique_ptr<RawPeer>> own;
    for (int i = 0; i < PeerLink::MaxPerAddress; ++i) {
        own.push_back(std::make_unique<RawPeer>(port, host(0)));
        QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), i + 2, 3000);
        if (silent.contains(i))
            continue;
        own.back()->send("did");
        QTRY_VERIFY_WITH_TIMEOUT(own.back()->received.endsWith("did"), 3000);
    }

    own.push_back(std::make_unique<RawPeer>(port, host(0)));
    const auto settled = [&] {
        for (int i = 0; i < int(own.size()); ++i)
            if (own[i]->socket.state()
                != (i == replaced ? QAbstractSocket::UnconnectedState : QAbstractSocket::ConnectedState))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), PeerLink::MaxPerAddress + 1, 3000);
    QVERIFY(other.connected()); // another host loses nothing
}

void TestPeerLink::aFloodOfNewcomersLeavesTheWorkstationsAlone()
{
    constexpr int Limit = 500;
    PeerLink::Config sc = config(u"SVER"_s, 0);
    sc.greetingLimitMs = Limit;
    m_server = std::make_unique<Station>(sc);
    m_server->link->open();
    const quint16 port = m_server->link->serverPort();
    // As many workstations as one machine may hold connections, each heard by the server.
    constexpr int Tills = PeerLink::MaxPerAddress;
    for (int i = 0; i < Tills; ++i) {
        m_clients.push_back(std::make_unique<Station>(config(u"CLIENT"_s, port)));
        m_clients.back()->link->open();
    }
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (const auto &client : m_clients) {
        QTRY_VERIFY_WITH_TIMEOUT(client->link->isConnected(), 3000);
        changes.push_back(std::make_unique<QSignalSpy>(client->link.get(), &PeerLink::connectedChanged));
    }
    for (int i = 0; i < Tills; ++i) {
        m_clients[i]->link->NotifyPeers();
        QTRY_VERIFY_WITH_TIMEOUT(rebuiltEverywhere(i + 1), 3000);
    }

    // Five connections at a time from the workstations' own address and from twenty others, far
    // more than the server holds, each replaced as soon as the server drops it.
    QList<QHostAddress> hosts{QHostAddress(QHostAddress::LocalHost)};
    for (int h = 0; h < 20; ++h)
        hosts << host(h);
    Flood flood(port, hosts, 5);

    // Meanwhile every notice reaches every workstation, and none loses its connection.
    constexpr int Notices = 40;
    for (int n = 1; n <= Notices; ++n) {
        m_clients[n % Tills]->link->NotifyPeers();
        QTRY_VERIFY_WITH_TIMEOUT(rebuiltEverywhere(Tills + n), 5000);
        QVERIFY(m_server->link->connectionCount() <= PeerLink::MaxConnections);
    }
    QVERIFY2(flood.made > PeerLink::MaxConnections, qPrintable(u"%1 connections"_s.arg(flood.made)));
    for (const auto &c : changes)
        QCOMPARE(c->count(), 0);

    // Once it stops, what is left of it is dropped at its limit, not at the idle limit.
    flood.stop();
    QTRY_COMPARE_WITH_TIMEOUT(flood.standing(), 0, Limit + 3000);
    QVERIFY2(flood.longest < Limit + 1500, qPrintable(u"one stood %1 ms"_s.arg(flood.longest)));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), Tills, 3000);
    for (const auto &client : m_clients) {
        QVERIFY(client->link->isConnected());
        QCOMPARE(client->prompter.texts(), QStringList{ClientConnected});
    }
    QCOMPARE(m_server->rebuilds.count(), Tills + Notices);
}

void TestPeerLink::aFloodIsRelayedOncePerGap()
{
    // A gap far longer than the test: whatever the flooder sends after its first notice waits.
    PeerLink::Config sc = config(u"SVER"_s, 0, 60000);
    m_server = std::make_unique<Station>(sc);
    m_server->link->open();
    const quint16 port = m_server->link->serverPort();
    for (int i = 0; i < 2; ++i) {
        m_clients.push_back(std::make_unique<Station>(config(u"CLIENT"_s, port)));
        m_clients.back()->link->open();
    }
    RawPeer flooder(port, host(0));
    RawPeer observer(port, host(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->link->connectionCount(), 4, 3000);
    for (const auto &c : m_clients)
        QTRY_VERIFY_WITH_TIMEOUT(c->link->isConnected(), 3000);

    flooder.send("did");
    QTRY_COMPARE_WITH_TIMEOUT(observer.received, QByteArray("did"), 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 1, 3000);

    // Each notice on its own, taken by the system before the next.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 200; ++i) {
        flooder.send("did");
        while (flooder.socket.bytesToWrite() > 0 && t.elapsed() < 10000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The workstations are still relayed at once, and nothing of the flood came in between.
    m_clients[0]->link->NotifyPeers();
    QTRY_VERIFY_WITH_TIMEOUT(observer.received.size() >= 6, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 2, 3000);
    m_clients[1]->link->NotifyPeers();
    QTRY_VERIFY_WITH_TIMEOUT(observer.received.size() >= 9, 3000);
    for (const auto &c : m_clients)
        QTRY_COMPARE_WITH_TIMEOUT(c->rebuilds.count(), 3, 3000);
    QCOMPARE(observer.received, QByteArray("diddiddid"));
    QCOMPARE(flooder.received, QByteArray("diddiddid"));
}

void TestPeerLink::aHeldNoticeGoesOutWhenTheGapEnds()
{
    constexpr int Gap = 300;
    Station server(config(u"SVER"_s, 0, Gap));
    server.link->open();
    const quint16 port = server.link->serverPort();
    RawPeer sender(port, host(0));
    RawPeer observer(port, host(1));
    QTRY_COMPARE_WITH_TIMEOUT(server.link->connectionCount(), 2, 3000);

    // Two changes in quick succession: the second is not lost, only held to the end of the gap.
    sender.send("did");
    QTRY_COMPARE_WITH_TIMEOUT(observer.received, QByteArray("did"), 3000);
    QElapsedTimer t;
    t.start();
    sender.send("did");
    QTRY_COMPARE_WITH_TIMEOUT(observer.received, QByteArray("diddid"), 3000);
    QVERIFY2(t.elapsed() >= Gap / 2, qPrintable(u"relayed after %1 ms"_s.arg(t.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(sender.received, QByteArray("diddid"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(server.rebuilds.count(), 2, 3000);
}

void TestPeerLink::noSocketWithoutSharedDatabase_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("serverDatabase");
    QTest::newRow("single, server database") << u"SINGLE"_s << true;
    QTest::newRow("single, embedded") << u"SINGLE"_s << false;
    QTest::newRow("server, embedded") << u"SVER"_s << false;
    QTest::newRow("client, embedded") << u"CLIENT"_s << false;
    QTest::newRow("unknown role") << u"OTHER"_s << true;
}

void TestPeerLink::noSocketWithoutSharedDatabase()
{
    QFETCH(QString, role);
    QFETCH(bool, serverDatabase);
    const quint16 port = freePort();
    PeerLink::Config c = config(role, port);
    c.serverDatabase = serverDatabase;

    {
        Station station(c);
        station.link->open();
        QCOMPARE(station.link->mode(), PeerLink::Mode::Off);
        QVERIFY(!station.link->isListening());
        QVERIFY(refusesConnections(port));
        station.link->NotifyPeers();
        QVERIFY(!station.link->isRebuildPending());
        QCOMPARE(station.prompter.messages().size(), 0);
        QCOMPARE(station.rebuilds.count(), 0);
    }

    // Nor does it connect to a relay that is there.
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, port));
    Station station(c);
    Attempts attempts(*station.link);
    station.link->open();
    station.link->NotifyPeers();
    letRetriesRun(3);
    QCOMPARE(attempts.count, 0);
    QVERIFY(!relay.hasPendingConnections());
    QVERIFY(!station.link->isConnected());
    QCOMPARE(station.prompter.messages().size(), 0);
}

void TestPeerLink::closingFromItsOwnSignalsIsSafe()
{
    startNetwork(1);
    if (QTest::currentTestFailed())
        return;
    // The window may close in answer to a rebuild (a shift handover, say).
    PeerLink *client = m_clients[0]->link.get();
    connect(client, &PeerLink::rebuildRequested, client, [client] { client->close(); });
    PeerLink *server = m_server->link.get();
    connect(server, &PeerLink::rebuildRequested, server, [server] { server->close(); });
    m_clients[0]->link->NotifyPeers();
    QTRY_VERIFY_WITH_TIMEOUT(!server->isListening(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!client->isConnected(), 3000);
    // Until the sockets they closed from inside their own signals are gone.
    QTRY_VERIFY_WITH_TIMEOUT(server->children().isEmpty() && client->children().isEmpty(), 3000);
    QCOMPARE(server->connectionCount(), 0);

    // Closed when the connection comes up, before its message is due.
    Station other(config(u"SVER"_s, 0));
    other.link->open();
    QSignalSpy accepted(other.link->findChild<QTcpServer *>(), &QTcpServer::newConnection);
    Station early(config(u"CLIENT"_s, other.link->serverPort()));
    bool cameUp = false;
    connect(early.link.get(), &PeerLink::connectedChanged, this, [&](bool up) {
        if (up) {
            cameUp = true;
            early.link->close();
        }
    });
    early.link->open();
    QTRY_VERIFY_WITH_TIMEOUT(cameUp, 3000);
    // The server took the connection and saw it go; the client's socket is gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        accepted.count() >= 1 && other.link->connectionCount() == 0 && early.link->children().isEmpty(), 3000);
    QCoreApplication::sendPostedEvents(); // a message would be on its way as a queued call
    QCOMPARE(other.link->connectionCount(), 0);
    QCOMPARE(early.prompter.texts(), QStringList()); // closed before it was shown
    QVERIFY(!early.link->isConnected());
}

void TestPeerLink::destroyedWhileConnecting()
{
    // A name to look up first keeps the attempt pending for a while.
    PeerLink::Config c = config(u"CLIENT"_s, freePort());
    c.host = u"localhost"_s;
    for (int i = 0; i < 20; ++i) {
        Station client(c);
        client.link->open();
        if (i % 2)
            QCoreApplication::processEvents();
    }
    // Until one that stays has looked the name up and been refused twice: the lookups of those
    // destroyed meanwhile have had their time to answer.
    Station stays(c);
    Attempts attempts(*stays.link);
    stays.link->open();
    QTRY_VERIFY_WITH_TIMEOUT(attempts.count >= 2, 5000);
}

QTEST_GUILESS_MAIN(TestPeerLink)
#include "tst_peerlink.moc"
