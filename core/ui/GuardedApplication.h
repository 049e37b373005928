#pragma once

#include <QApplication>

class Prompter;

class QSocketNotifier;

// The program's application object. An exception that a window let through would otherwise end the
// program in the middle of the service; here it is logged and shown, and the event loop goes on.
// SIGTERM, SIGINT and SIGHUP end the program cleanly: work under way is stopped (StopRequest), every
// event loop is left and main returns, so that destructors remove temporaries and stop children.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    ~GuardedApplication() override;

    // The signals that end the program cleanly.
    static const QList<int> &endingSignals();
    // The exit code after such a signal: 128 + its number, as a shell reports it.
    int endingSignal() const { return m_endingSignal; }

    // Where the failure is shown; without one it is only logged.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    bool notify(QObject *receiver, QEvent *event) override;

    // The failures caught so far.
    int failures() const { return m_failures; }

    // With LUNET_STARTUP_TIMING=1 in the environment, the program prints "first window painted: <name>"
    // on stdout once its first window has been shown and painted whole, and ends: what a start-up
    // timing waits for, on the program's own start-up path. With LUNET_STARTUP_TIMING=restart it then
    // starts itself again as a restart does (the new process timed as with 1), prints "restarted as <pid>"
    // and ends: what a check of the display's lifetime across a restart waits for.
    static constexpr const char *StartupTimingVariable = "LUNET_STARTUP_TIMING";

private:
    void report(const QString &text);
    void endOnSignal();
    void painted(QObject *receiver);

    QSocketNotifier *m_signalNotifier = nullptr;
    int m_endingSignal = 0;

    Prompter *m_prompter = nullptr;
    int m_failures = 0;
    bool m_reportFirstWindow = false;
    bool m_restartAtFirstWindow = false;
};
