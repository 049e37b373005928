#include "GuardedApplication.h"

#include "ChineseQt.h"
#include "Errors.h"
#include "ProgramRestart.h"
#include "Prompter.h"
#include "StopRequest.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The handler's end of the pair and the event loop's end; one application per process.
int signalPair[2] = {-1, -1};

void onEndingSignal(int signal)
{
    const int saved = errno;
    StopRequest::request();
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPair[0], &number, 1);
    errno = saved;
}
} // namespace

const QList<int> &GuardedApplication::endingSignals()
{
    static const QList<int> ending{SIGTERM, SIGINT, SIGHUP};
    return ending;
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    ChineseQt::install(*this);
    const QString timing = qEnvironmentVariable(StartupTimingVariable);
    m_restartAtFirstWindow = timing == u"restart"_s;
    m_reportFirstWindow = timing == u"1"_s || m_restartAtFirstWindow;
    // A signal handler may do next to nothing: it wakes the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPair) != 0) {
        qWarning("no socket pair for the signals: %s", std::strerror(errno));
        return;
    }
    m_signalNotifier = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &GuardedApplication::endOnSignal);
    struct sigaction action { };
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals())
        ::sigaction(signal, &action, nullptr);
}

GuardedApplication::~GuardedApplication()
{
    if (!m_signalNotifier)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals())
        ::sigaction(signal, &action, nullptr);
    delete m_signalNotifier;
    m_signalNotifier = nullptr;
    ::close(signalPair[0]);
    ::close(signalPair[1]);
    signalPair[0] = signalPair[1] = -1;
}

void GuardedApplication::endOnSignal()
{
    unsigned char number = 0;
    while (::read(signalPair[1], &number, 1) == 1)
        if (m_endingSignal == 0)
            m_endingSignal = number;
    qInfo("ending on signal %d", m_endingSignal);
    const int code = 128 + m_endingSignal;
    // Leaves every event loop now running; the loop main enters later, when the signal came
    // before it, is left by the queued call.
    exit(code);
    QMetaObject::invokeMethod(
        this, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        if (!m_reportFirstWindow || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        const bool done = QApplication::notify(receiver, event);
        painted(receiver);
        return done;
    } catch (const AppError &e) {
        report(e.text());
    } catch (const std::exception &e) {
        report(u"操作失败："_s + QString::fromUtf8(e.what()));
    } catch (...) {
        report(u"操作失败：未知的错误"_s);
    }
    return false;
}

void GuardedApplication::painted(QObject *receiver)
{
    const auto *window = qobject_cast<QWidget *>(receiver);
    if (!window || !window->isWindow() || !window->isVisible())
        return;
    m_reportFirstWindow = false;
    const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                        : window->objectName();
    // The window's children paint after it in the same pass; the line goes out once the pass is over.
    // Then every event loop is left, the one running and any the program enters on its way out (the
    // window after a first message), until main returns.
    QMetaObject::invokeMethod(
        this,
        [this, name] {
            std::printf("first window painted: %s\n", qUtf8Printable(name));
            std::fflush(stdout);
            // The new process only reports its own first window and ends: no restart after restart.
            if (m_restartAtFirstWindow) {
                qputenv(StartupTimingVariable, "1");
                qint64 pid = 0;
                if (ProgramRestart::restartThisProgram(&pid))
                    std::printf("restarted as %lld\n", static_cast<long long>(pid));
                else
                    std::printf("restart failed\n");
                std::fflush(stdout);
            }
            auto *ending = new QTimer(this);
            connect(ending, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
            ending->start(0);
        },
        Qt::QueuedConnection);
}

void GuardedApplication::report(const QString &text)
{
    ++m_failures;
    qCritical("uncaught failure: %s", qUtf8Printable(text));
    if (!m_prompter)
        return;
    // Shown once the event that failed is over, not from inside its delivery.
    Prompter *prompter = m_prompter;
    QMetaObject::invokeMethod(
        this, [prompter, text] { prompter->error(u"错误"_s, text); }, Qt::QueuedConnection);
}
