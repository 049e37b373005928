/*
 * Builds a network namespace joined to the host by a veth pair, runs the relay on the host end,
 * and lets threads enter the namespace through Inside. Every change to the network is made by
 * running the ip tool.
 */
#include "SilentLink.h"

#include <QFile>
#include <QProcess>
#include <QtGlobal>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Runs `ip` in the network this process began in, whichever network the calling thread is in.
bool ip(const QStringList &arguments, QString *failure)
{
    // Opened once, on the first call. Each child joins that namespace before it runs, so ip acts
    // on the host's network even when called from a thread inside Inside.
    static const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    QProcess p;
    p.setChildProcessModifier([] { ::setns(home, CLONE_NEWNET); });
    p.start(u"ip"_s, arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Only the first failure is kept, so the message names the step that broke the chain.
        if (failure && failure->isEmpty())
            *failure = u"ip "_s + arguments.join(u' ') + u": "_s + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}
} // namespace

SilentLink::SilentLink(quint16 serverPort)
{
    if (::geteuid() != 0) {
        m_failure = u"a network of its own needs root"_s;
        return;
    }
    const int pid = int(::getpid());
    m_name = u"lunet-till-%1"_s.arg(pid);
    m_hostEnd = u"lth%1"_s.arg(pid % 1000000);
    const QString tillEnd = u"ltn%1"_s.arg(pid % 1000000);
    const QString block = u"10.%1.%2."_s.arg((pid >> 8) & 0xff).arg(pid & 0xff);
    m_hostAddress = block + u'1';
    const bool made = ip({u"netns"_s, u"add"_s, m_name}, &m_failure)
        && ip({u"link"_s, u"add"_s, m_hostEnd, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, tillEnd}, &m_failure)
        && ip({u"link"_s, u"set"_s, tillEnd, u"netns"_s, m_name}, &m_failure)
        && ip({u"addr"_s, u"add"_s, m_hostAddress + u"/30"_s, u"dev"_s, m_hostEnd}, &m_failure)
        && ip({u"link"_s, u"set"_s, m_hostEnd, u"up"_s}, &m_failure)
        && ip({u"netns"_s, u"exec"_s, m_name, u"ip"_s, u"addr"_s, u"add"_s, block + u"2/30"_s, u"dev"_s, tillEnd},
              &m_failure)
        && ip({u"netns"_s, u"exec"_s, m_name, u"ip"_s, u"link"_s, u"set"_s, tillEnd, u"up"_s}, &m_failure);
    // The relay is made only when every step succeeded; otherwise port() gives 0.
    if (made)
        m_relay = std::make_unique<FaultRelay>(serverPort, m_hostAddress.toLatin1().constData());
}

SilentLink::~SilentLink()
{
    m_relay.reset();
    // The names stay empty when the constructor returned for want of root, so nothing is deleted
    // then.
    if (!m_hostEnd.isEmpty())
        ip({u"link"_s, u"del"_s, m_hostEnd}, nullptr);
    if (!m_name.isEmpty())
        ip({u"netns"_s, u"del"_s, m_name}, nullptr);
}

void SilentLink::pull(bool pulled)
{
    ip({u"link"_s, u"set"_s, m_hostEnd, pulled ? u"down"_s : u"up"_s}, nullptr);
}

SilentLink::Inside::Inside(const SilentLink &link)
{
    // setns moves only the calling thread, so this thread's own namespace is saved to go back to.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int till = ::open(QFile::encodeName(u"/var/run/netns/"_s + link.m_name).constData(), O_RDONLY | O_CLOEXEC);
    if (m_home < 0 || till < 0 || ::setns(till, CLONE_NEWNET) != 0)
        qFatal("cannot enter the till's network");
    ::close(till);
}

SilentLink::Inside::~Inside()
{
    if (::setns(m_home, CLONE_NEWNET) != 0)
        qFatal("cannot leave the till's network");
    ::close(m_home);
}
