#include "Devices.h"

#include "Gbk.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Devices {
namespace {

using Clock = std::chrono::steady_clock;

struct Port {
    const char16_t *name;
    const char *device;
    const char *variable;
};

constexpr std::array<Port, 6> Ports{{
    {u"COM1", "/dev/ttyS0", "HOTEL_DEVICE_COM1"},
    {u"COM2", "/dev/ttyS1", "HOTEL_DEVICE_COM2"},
    {u"COM3", "/dev/ttyS2", "HOTEL_DEVICE_COM3"},
    {u"COM4", "/dev/ttyS3", "HOTEL_DEVICE_COM4"},
    {u"LPT1", "/dev/lp0", "HOTEL_DEVICE_LPT1"},
    {u"LPT2", "/dev/lp1", "HOTEL_DEVICE_LPT2"},
}};

const Port *findPort(const QString &text)
{
    const QString name = text.trimmed();
    for (const Port &p : Ports) {
        if (name.compare(QStringView(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

struct Target {
    QByteArray path;
    bool mayCreate = false; // only a file named by the environment; nothing is created in /dev
};

std::optional<Target> findTarget(const QString &text)
{
    const Port *p = findPort(text);
    if (!p)
        return std::nullopt;
    const QString override = qEnvironmentVariable(p->variable);
    if (!override.isEmpty())
        return Target{QFile::encodeName(override), true};
    return Target{QByteArray(p->device), false};
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, 1 << 30));
}

void pause(int ms)
{
    timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) { }
}

// A reader that goes away (a pipe, a USB adapter unplugged) must fail the write, not kill the
// program: keep SIGPIPE blocked on this thread while writing and swallow the one we caused.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeBlock()
    {
        if (!m_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{};
                while (sigtimedwait(&m_set, nullptr, &zero) < 0 && errno == EINTR) { }
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeBlock(const SigpipeBlock &) = delete;
    SigpipeBlock &operator=(const SigpipeBlock &) = delete;

private:
    sigset_t m_set{};
    sigset_t m_old{};
    bool m_wasPending = false;
};

Result failure(Status status, int error = 0)
{
    return Result{status, error};
}

Result writeAll(int fd, const char *data, qsizetype size, Clock::time_point deadline)
{
    // Some drivers (the parallel port among them) report "ready" from poll() and still refuse
    // the write; then wait a little instead of spinning.
    bool refusedAfterReady = false;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
            refusedAfterReady = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return failure(Status::WriteFailed, errno);
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return failure(Status::TimedOut);
        if (refusedAfterReady) {
            pause(std::min(left, 10));
            refusedAfterReady = false;
            continue;
        }
        pollfd pfd{fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, left);
        if (ready < 0 && errno != EINTR)
            return failure(Status::WriteFailed, errno);
        refusedAfterReady = ready > 0;
    }
    return {};
}

// Closing a serial port waits (up to half a minute by default) for unsent output, so wait for it
// here within the deadline; what is still stuck then is discarded before the close.
Result drainSerial(int fd, Clock::time_point deadline)
{
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return {};
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return failure(Status::TimedOut);
        pause(std::min(left, 5));
    }
}

Result setRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return failure(Status::CannotOpen, errno);
    // Bytes go out as written (no LF to CR LF); the speed stays what the port is set to.
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return failure(Status::CannotOpen, errno);
    return {};
}

} // namespace

QString Result::describe() const
{
    QString what;
    switch (status) {
    case Status::Ok:
        return u"ok"_s;
    case Status::UnknownPort:
        return u"not a port name"_s;
    case Status::CannotOpen:
        what = u"cannot open the device"_s;
        break;
    case Status::TimedOut:
        what = u"the device did not take the data in time"_s;
        break;
    case Status::WriteFailed:
        what = u"writing to the device failed"_s;
        break;
    }
    return error ? what + u" ("_s + qt_error_string(error) + u')' : what;
}

std::optional<QString> portName(const QString &text)
{
    if (const Port *p = findPort(text))
        return QStringView(p->name).toString();
    return std::nullopt;
}

std::optional<QString> devicePath(const QString &text)
{
    if (const auto t = findTarget(text))
        return QFile::decodeName(t->path);
    return std::nullopt;
}

Result write(const QString &port, const QByteArray &bytes, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    const auto target = findTarget(port);
    if (!target)
        return failure(Status::UnknownPort);

    // Non-blocking throughout: a FIFO or port with nobody behind it fails at once (ENXIO) and a
    // stalled one fails at the deadline, instead of hanging the caller.
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // A file standing in for a device keeps every job, as paper would.
    if (target->mayCreate)
        flags |= O_CREAT | O_APPEND;
    int fd = -1;
    do
        fd = ::open(target->path.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failure(Status::CannotOpen, errno);

    Result result;
    const bool serial = ::isatty(fd);
    if (serial)
        result = setRaw(fd);

    if (result.ok()) {
        SigpipeBlock block;
        result = writeAll(fd, bytes.constData(), bytes.size(), deadline);
        if (result.ok() && serial)
            result = drainSerial(fd, deadline);
    }
    if (!result.ok() && serial)
        ::tcflush(fd, TCOFLUSH);
    if (::close(fd) != 0 && result.ok() && errno != EINTR)
        result = failure(Status::WriteFailed, errno);
    return result;
}

QByteArray gbkLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += Gbk::encode(line) + "\r\n";
    return out;
}

Result writeLines(const QString &port, const QStringList &lines, std::chrono::milliseconds timeout)
{
    return write(port, gbkLines(lines), timeout);
}

} // namespace Devices
