#pragma once

#include <QApplication>

class Prompter;

// The program's application object. An exception that a window let through would otherwise end the
// program in the middle of the service; here it is logged and shown, and the event loop goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    // Where the failure is shown; without one it is only logged.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    bool notify(QObject *receiver, QEvent *event) override;

    // The failures caught so far.
    int failures() const { return m_failures; }

private:
    void report(const QString &text);

    Prompter *m_prompter = nullptr;
    int m_failures = 0;
};
