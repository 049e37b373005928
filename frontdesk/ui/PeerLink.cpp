#include "PeerLink.h"

#include "IniIo.h"
#include "Prompter.h"
#include "SettingsKeys.h"
#include "Startup.h"

#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

// A flood's newcomers come and go by the thousand: their lines are debug ones, off unless asked for.
Q_LOGGING_CATEGORY(lcPeerLink, "hotel.peerlink", QtInfoMsg)

namespace {

const QString Caption = u"提示"_s;
constexpr char Message[] = "did";
constexpr qsizetype MessageSize = sizeof(Message) - 1;
constexpr char KeepAlive = '\n';

// A pause of zero would turn a dead server into a busy loop of attempts.
constexpr int MinRetryIntervalMs = 50;
constexpr int MinConnectTimeoutMs = 100;
constexpr int MinIdleLimitMs = 100;
constexpr int MinKeepAliveMs = 20;
// How often a server that keeps closing newcomers says so.
constexpr qint64 RefusalLogIntervalMs = 10000;
// Newcomers wait in the system's queue until the server takes them. A burst beyond it has its
// handshakes dropped and retried only seconds later, a workstation's among them: room for a flood
// of a few times every place.
constexpr int ListenBacklog = 4 * PeerLink::MaxConnections;

} // namespace

PeerLink::Config PeerLink::configFromSettings(const QString &role, const TIniIo &ini)
{
    Config c;
    c.role = role;
    c.serverDatabase = ini.ReadString(Tavro::Section, Tavro::DataObject).trimmed() == u"MSSQL"_s;

    // The setting may carry the database's port or name the database's socket folder; the relay
    // only needs the machine.
    int databasePort = 0;
    parseServer(ini.ReadString(Tavro::Section, Tavro::Server), c.host, databasePort);
    if (c.host.isEmpty() || c.host.startsWith(u'/'))
        c.host = u"localhost"_s;

    const int port = ini.ReadInteger(Tavro::Section, Tavro::PeerPort); // -1 when missing or not a number
    c.port = port >= 1 && port <= 65535 ? quint16(port) : DefaultPort;
    return c;
}

PeerLink::PeerLink(Config config, Prompter &prompter, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_prompter(prompter)
{
    if (m_config.serverDatabase) {
        const QString role = m_config.role.trimmed();
        if (role == u"SVER"_s)
            m_mode = Mode::Server;
        else if (role == u"CLIENT"_s)
            m_mode = Mode::Client;
    }
    m_config.retryIntervalMs = std::max(m_config.retryIntervalMs, MinRetryIntervalMs);
    m_config.connectTimeoutMs = std::max(m_config.connectTimeoutMs, MinConnectTimeoutMs);
    m_config.rebuildGapMs = std::max(m_config.rebuildGapMs, 0);
    m_config.idleLimitMs = std::max(m_config.idleLimitMs, MinIdleLimitMs);
    m_config.greetingLimitMs = std::clamp(m_config.greetingLimitMs, MinIdleLimitMs, m_config.idleLimitMs);
    m_config.keepAliveMs = std::max(m_config.keepAliveMs, MinKeepAliveMs);
    m_config.perAddressLimit = std::clamp(m_config.perAddressLimit, 1, MaxConnections);

    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &PeerLink::startAttempt);
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &PeerLink::clientLost);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &PeerLink::sendKeepAlive);
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &PeerLink::fireRebuild);
}

PeerLink::PeerLink(const QString &role, const TIniIo &ini, Prompter &prompter, QObject *parent)
    : PeerLink(configFromSettings(role, ini), prompter, parent)
{
}

PeerLink::~PeerLink()
{
    // Whoever listens to us is being torn down as well.
    const QSignalBlocker quiet(this);
    close();
}

void PeerLink::open()
{
    if (m_open || m_mode == Mode::Off)
        return;
    m_open = true;
    if (m_mode == Mode::Server) {
        openServer();
    } else {
        m_announced = false;
        m_everConnected = false;
        m_failureLogged = false;
        startAttempt();
    }
}

void PeerLink::close()
{
    m_open = false;
    m_retryTimer.stop();
    m_connectTimer.stop();
    m_rebuildTimer.stop();
    m_notifyPending = false;

    if (m_server) {
        m_server->disconnect(this);
        m_server->close(); // frees the port now; connections not yet taken go with it
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_peers.clear();
    const QList<QTcpSocket *> connections = std::exchange(m_connections, {});
    for (QTcpSocket *socket : connections)
        closeSocket(socket, this);

    const bool wasUp = m_clientUp;
    discardClient();
    if (wasUp)
        Q_EMIT connectedChanged(false);
}

bool PeerLink::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 PeerLink::serverPort() const
{
    return isListening() ? m_server->serverPort() : 0;
}

bool PeerLink::isConnected() const
{
    return m_clientUp;
}

void PeerLink::NotifyPeers()
{
    if (!m_open)
        return;
    if (m_mode == Mode::Server) {
        for (QTcpSocket *socket : std::as_const(m_connections))
            send(socket);
    } else if (m_mode == Mode::Client) {
        // A change made while the server is away is announced once the link stands again.
        if (m_clientUp)
            send(m_client);
        else
            m_notifyPending = true;
    }
}

// --- server -------------------------------------------------------------------------------------

void PeerLink::openServer()
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &PeerLink::acceptConnections);
    m_server->setListenBacklogSize(ListenBacklog);
    // Any address covers both protocols; a machine without IPv6 still gets the IPv4 one.
    if (!m_server->listen(QHostAddress::Any, m_config.port)
        && !m_server->listen(QHostAddress::AnyIPv4, m_config.port)) {
        const QString reason = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        m_prompter.warning(Caption, u"刷新服务无法在端口 %1 上打开：%2"_s.arg(m_config.port).arg(reason));
        return;
    }
    m_prompter.information(Caption, u"服务器成功打开！"_s);
}

void PeerLink::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        socket->setParent(this);
        const QHostAddress host = hostOf(socket);
        const Place place = placeFor(host);
        if (place.refused) {
            noteRefusal(host);
            closeSocket(socket, this);
            continue;
        }
        if (place.replaces) {
            qCDebug(lcPeerLink) << "dropping a silent connection from" << m_peers.value(place.replaces).host.toString()
                                << "to make room for one from" << host.toString();
            dropConnection(place.replaces);
        }
        socket->setReadBufferSize(ReadBufferCap);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        m_connections.append(socket);
        Peer &peer = m_peers[socket];
        peer.host = host;
        // Both timers are owned by the socket, so they go when the socket goes.
        auto *idle = new QTimer(socket);
        idle->setObjectName(u"idle"_s);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, socket] {
            if (m_peers.value(socket).heard)
                qCInfo(lcPeerLink) << "dropping" << socket->peerAddress().toString() << ": silent for"
                                   << m_config.idleLimitMs << "ms";
            else
                qCDebug(lcPeerLink) << "dropping" << socket->peerAddress().toString() << ": said nothing in"
                                    << m_config.greetingLimitMs << "ms";
            dropConnection(socket);
        });
        idle->start(m_config.greetingLimitMs);
        peer.held = new QTimer(socket);
        peer.held->setSingleShot(true);
        connect(peer.held, &QTimer::timeout, this, [this, socket] { relay(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serverRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropConnection(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { dropConnection(socket); });
    }
}

PeerLink::Place PeerLink::placeFor(const QHostAddress &newcomer) const
{
    int fromHost = 0;
    for (QTcpSocket *socket : std::as_const(m_connections))
        fromHost += m_peers.value(socket).host == newcomer ? 1 : 0;
    // A host at its bound makes room from its own connections, a full server from anyone's.
    const bool atBound = fromHost >= m_config.perAddressLimit;
    if (!atBound && m_connections.size() < MaxConnections)
        return {};
    // Only one that has said nothing yet, and the oldest of those: it has had the longest to speak.
    // One that has spoken may be a workstation; the newcomer is nobody yet.
    for (QTcpSocket *socket : std::as_const(m_connections)) {
        const Peer peer = m_peers.value(socket);
        if (!peer.heard && (!atBound || peer.host == newcomer))
            return {.replaces = socket};
    }
    return {.refused = true};
}

void PeerLink::noteRefusal(const QHostAddress &newcomer)
{
    ++m_refusedUnlogged;
    if (m_refusalLogged.isValid() && m_refusalLogged.elapsed() < RefusalLogIntervalMs)
        return;
    qCWarning(lcPeerLink) << "closed" << m_refusedUnlogged << "new connection(s), the last from" << newcomer.toString()
                          << ": every place they could take is held by a connection that has spoken";
    m_refusedUnlogged = 0;
    m_refusalLogged.start();
}

QHostAddress PeerLink::hostOf(const QTcpSocket *socket)
{
    // A dual-stack listener sees IPv4 peers as mapped IPv6 addresses; one host is one address.
    QHostAddress address = socket->peerAddress();
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4);
    address.setScopeId({});
    return address;
}

void PeerLink::serverRead(QTcpSocket *socket)
{
    const Read read = classify(socket->readAll());
    if (read == Read::Other)
        return;
    const auto peer = m_peers.find(socket);
    if (peer == m_peers.end())
        return;
    peer->heard = true;
    if (auto *idle = socket->findChild<QTimer *>(u"idle"_s, Qt::FindDirectChildrenOnly))
        idle->start(m_config.idleLimitMs);
    if (read == Read::Notice)
        relayFrom(socket);
}

void PeerLink::relayFrom(QTcpSocket *socket)
{
    Peer &peer = m_peers[socket];
    if (peer.held->isActive())
        return; // the one waiting goes out at the end of the gap and says it all
    const qint64 since = peer.lastRelay.isValid() ? peer.lastRelay.elapsed() : qint64(m_config.rebuildGapMs);
    if (since >= m_config.rebuildGapMs)
        relay(socket);
    else
        peer.held->start(int(m_config.rebuildGapMs - since));
}

void PeerLink::relay(QTcpSocket *socket)
{
    const auto peer = m_peers.find(socket);
    if (peer == m_peers.end())
        return;
    peer->lastRelay.start();
    requestRebuild();
    for (QTcpSocket *client : std::as_const(m_connections))
        send(client);
}

void PeerLink::dropConnection(QTcpSocket *socket)
{
    m_peers.remove(socket);
    if (m_connections.removeOne(socket))
        closeSocket(socket, this);
}

// --- client -------------------------------------------------------------------------------------

void PeerLink::startAttempt()
{
    if (!m_open || m_mode != Mode::Client)
        return;
    discardClient();
    m_client = new QTcpSocket(this);
    m_client->setReadBufferSize(ReadBufferCap);
    connect(m_client, &QTcpSocket::connected, this, &PeerLink::clientConnected);
    connect(m_client, &QTcpSocket::disconnected, this, &PeerLink::clientLost);
    connect(m_client, &QTcpSocket::errorOccurred, this, &PeerLink::clientLost);
    connect(m_client, &QTcpSocket::readyRead, this, &PeerLink::clientRead);
    // A server that drops our packets would keep the attempt pending for minutes.
    m_connectTimer.start(m_config.connectTimeoutMs);
    // Last: a refused attempt may already report through clientLost() from inside this call.
    m_client->connectToHost(m_config.host, m_config.port);
}

void PeerLink::scheduleAttempt()
{
    if (m_open && m_mode == Mode::Client)
        m_retryTimer.start(m_config.retryIntervalMs);
}

void PeerLink::clientConnected()
{
    m_connectTimer.stop();
    m_clientUp = true;
    m_failureLogged = false;
    m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_client->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (m_everConnected)
        qCInfo(lcPeerLink) << "connected again to" << m_config.host << m_config.port;

    // Say something at once, so the server counts us as a workstation; a pending notice does it.
    if (m_notifyPending) {
        m_notifyPending = false;
        send(m_client);
    } else {
        sendKeepAlive();
    }
    m_keepAliveTimer.start(m_config.keepAliveMs);
    // Notices sent while we were away are lost; our board may be behind.
    if (m_everConnected)
        requestRebuild();
    m_everConnected = true;

    if (!m_announced) {
        m_announced = true;
        // Not from inside the socket's signal: a message box runs its own event loop.
        QTimer::singleShot(0, this, [this] {
            if (m_open)
                m_prompter.information(Caption, u"客户端连接成功！"_s);
        });
    }
    Q_EMIT connectedChanged(true);
}

void PeerLink::clientLost()
{
    if (!m_client)
        return; // the error and the disconnection of one loss both arrive here
    if (!m_failureLogged) {
        // Once per outage: retries stay quiet.
        const bool timedOut = !m_clientUp && !m_connectTimer.isActive();
        const QString reason = timedOut ? u"no answer in time"_s : m_client->errorString();
        qCInfo(lcPeerLink) << "no connection to" << m_config.host << m_config.port << ":" << reason
                           << "; retrying every" << m_config.retryIntervalMs << "ms";
        m_failureLogged = true;
    }
    const bool wasUp = m_clientUp;
    m_connectTimer.stop();
    discardClient();
    scheduleAttempt();
    if (wasUp)
        Q_EMIT connectedChanged(false);
}

void PeerLink::clientRead()
{
    if (m_client && isMessage(m_client->readAll()))
        requestRebuild();
}

void PeerLink::sendKeepAlive()
{
    if (!m_clientUp || !m_client || m_client->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_client->bytesToWrite() == 0) {
        m_client->write(&KeepAlive, 1);
        m_client->flush();
    }
}

void PeerLink::discardClient()
{
    m_keepAliveTimer.stop();
    m_clientUp = false;
    if (m_client) {
        closeSocket(m_client, this);
        m_client = nullptr;
    }
}

// --- both ---------------------------------------------------------------------------------------

void PeerLink::send(QTcpSocket *socket)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // A notice still waiting in our buffer would leave together with this one and arrive as
    // "diddid", which the peer ignores; the waiting one already says it all. This also keeps a
    // peer that stops reading from making us buffer without end.
    if (socket->bytesToWrite() > 0)
        return;
    socket->write(Message, MessageSize);
    // A notice tells the server we are there as well as a keep-alive does.
    if (socket == m_client)
        m_keepAliveTimer.start(m_config.keepAliveMs);
}

void PeerLink::requestRebuild()
{
    if (m_rebuildTimer.isActive())
        return; // one is pending and will read the latest state anyway
    const qint64 since = m_lastRebuild.isValid() ? m_lastRebuild.elapsed() : qint64(m_config.rebuildGapMs);
    m_rebuildTimer.start(int(std::max<qint64>(0, m_config.rebuildGapMs - since)));
}

void PeerLink::fireRebuild()
{
    m_lastRebuild.start();
    Q_EMIT rebuildRequested();
}

void PeerLink::closeSocket(QTcpSocket *socket, QObject *receiver)
{
    socket->disconnect(receiver);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->flush(); // hand what is queued to the system, which delivers it after we close
        socket->disconnectFromHost();
    }
    // Deferred: this may run inside one of the socket's own signals.
    socket->deleteLater();
}

bool PeerLink::isMessage(const QByteArray &read)
{
    return read.size() == MessageSize && read == QByteArrayView(Message, MessageSize);
}

PeerLink::Read PeerLink::classify(const QByteArray &read)
{
    // A keep-alive may arrive in one read with a notice; it is no part of it.
    qsizetype from = 0;
    qsizetype to = read.size();
    while (from < to && read.at(from) == KeepAlive)
        ++from;
    while (to > from && read.at(to - 1) == KeepAlive)
        --to;
    if (from == to)
        return read.isEmpty() ? Read::Other : Read::KeepAlive;
    return isMessage(read.sliced(from, to - from)) ? Read::Notice : Read::Other;
}
