#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class Prompter;

// One running instance of a program per home folder: an exclusive lock on a file in the home
// folder's database/ folder, held for the life of the process. The kernel drops it when the
// process ends, however it ends (kill -9 and crashes included), so a lock is never left stale.
class InstanceLock {
public:
    enum class State { Free, Held, HeldByOther, Failed };

    // The lock file of `program` ("hotel") under `home`.
    static QString pathFor(const QString &home, const QString &program);

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock if no other process holds it; Held, HeldByOther or Failed (see error()).
    State tryLock();
    // Tries until `timeout` has passed, for an instance that is still ending.
    State waitLock(std::chrono::milliseconds timeout);
    void unlock();

    State state() const { return m_state; }
    const QString &path() const { return m_path; }
    // Why the lock file could not be opened or locked.
    const QString &error() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    State m_state = State::Free;
    QString m_error;
};

// The start of a program: take the home folder's lock, waiting for the instance before to end when
// this one was started by a restart. A second instance is told so through `prompter` and must end.
namespace SingleInstance {

inline const QString AlreadyRunningText = QStringLiteral("本机已经有一个程序正在使用这个主文件夹，请不要重复启动！");
// How long a restarted instance waits for the one that started it to end.
inline constexpr std::chrono::milliseconds RestartWait{30000};

// True when this process holds the lock; false after telling why it may not go on.
bool holdHomeFolder(InstanceLock &lock, const QStringList &arguments, Prompter &prompter,
                    std::chrono::milliseconds restartWait = RestartWait);

} // namespace SingleInstance
