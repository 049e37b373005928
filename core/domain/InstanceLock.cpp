/*
 * Takes and releases an exclusive, non-blocking flock on a lock file under the home folder, so
 * that one process at a time runs on that folder. tryLock opens the file once and keeps the
 * descriptor in m_fd across calls. It records each outcome in m_state and any system error text in
 * m_error. waitLock repeats tryLock every 50 ms while another process holds the lock.
 * holdHomeFolder waits when the arguments mark a restart and tries once otherwise, and it reports
 * every refusal through the prompter.
 */
#include "InstanceLock.h"

#include "HomeFolder.h"
#include "ProgramRestart.h"
#include "Prompter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString InstanceLock::pathFor(const QString &home, const QString &program)
{
    return HomePaths::lockFile(home, program);
}

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) { }

InstanceLock::~InstanceLock()
{
    unlock();
}

InstanceLock::State InstanceLock::tryLock()
{
    // A second call while the lock is held returns at once, without a second flock on the same
    // descriptor.
    if (m_state == State::Held)
        return m_state;
    // After HeldByOther the descriptor stays open, so each retry from waitLock only repeats the
    // flock and does not reopen the file.
    if (m_fd < 0) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // Close-on-exec: a program this one starts (a restart) must not inherit the lock.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return m_state = State::Failed;
        }
    }
    // With LOCK_NB, flock fails with EWOULDBLOCK instead of blocking when another process holds
    // the lock; a call cut short by a signal (EINTR) is simply made again.
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_error.clear();
        return m_state = State::Held;
    }
    if (errno == EWOULDBLOCK)
        return m_state = State::HeldByOther;
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return m_state = State::Failed;
}

InstanceLock::State InstanceLock::waitLock(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    bool told = false;
    // tryLock runs before the deadline is checked, so a zero timeout still makes one attempt;
    // Failed or Held ends the loop at once.
    while (tryLock() == State::HeldByOther && !deadline.hasExpired()) {
        if (!told) {
            qInfo("waiting for the instance before to release %s", qPrintable(m_path));
            told = true;
        }
        QThread::msleep(50);
    }
    return m_state;
}

void InstanceLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // drops the lock with the last descriptor
        m_fd = -1;
    }
    m_state = State::Free;
}

namespace SingleInstance {

bool holdHomeFolder(InstanceLock &lock, const QStringList &arguments, Prompter &prompter,
                    std::chrono::milliseconds restartWait)
{
    const InstanceLock::State state
        = ProgramRestart::isRestart(arguments) ? lock.waitLock(restartWait) : lock.tryLock();
    switch (state) {
    case InstanceLock::State::Held:
        return true;
    case InstanceLock::State::HeldByOther:
        prompter.warning(u"警告"_s, AlreadyRunningText);
        return false;
    case InstanceLock::State::Failed:
    // tryLock and waitLock never return Free; it is listed so the switch covers every state, and
    // it ends in the error message together with Failed.
    case InstanceLock::State::Free:
        break;
    }
    prompter.error(
        u"错误"_s,
        u"无法锁定主文件夹（%1：%2），程序不能启动！"_s.arg(QDir::toNativeSeparators(lock.path()), lock.error()));
    return false;
}

} // namespace SingleInstance
