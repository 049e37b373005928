#include "RestoreCommand.h"

#include "AppContext.h"
#include "BackupCommand.h"
#include "CancelToken.h"
#include "CommandGuard.h"
#include "Operators.h"
#include "Placement.h"
#include "ProgressWindow.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace RestoreCommand {

namespace {
const QString Right = u"数据还原"_s;
const QString Caption = u"数据还原"_s;
constexpr int BarEnd = 10000;
} // namespace

const QString CancelledText = u"数据还原已取消，原有数据没有改变。"_s;

DatabaseRestore::Outcome runWithProgress(const DatabaseRestore &restore, Database &db, QWidget *parent, bool *cancelled)
{
    CancelToken token;
    auto window = std::make_unique<TProgressWindow>(Caption, u"正在进行数据还原操作,请稍候......"_s, BarEnd, parent);
    window->offerCancel(token);
    window->setWindowModality(Qt::ApplicationModal);
    centreOnScreen(*window);
    window->show();
    window->repaint();

    TProgressWindow *shown = window.get();
    // From the first change of the live data on, the restore finishes: a cancel no longer takes, and
    // "取消" goes grey. The progress and the connection's close are called on the restore's thread.
    std::atomic<int> reached{0};
    std::atomic<int> next{0};
    const DatabaseRestore::Progress progress = [&](int done, int until) {
        reached = done;
        next = std::max(done, until);
    };
    // A step that tells nothing of how far it is (pg_restore) lets the bar creep towards its end.
    QTimer creep;
    creep.setInterval(100);
    QObject::connect(&creep, &QTimer::timeout, shown, [shown, &token, &reached, &next] {
        const int value = std::max(shown->bar()->value(), reached.load());
        shown->setValue(value + std::max(0, next.load() - value) / 30);
        if (token.sealed())
            shown->withdrawCancel();
    });
    creep.start();

    // The connection belongs to this thread: the restore's requests come here and wait.
    const DatabaseRestore::Connection here = DatabaseRestore::sameThread(db);
    // The server's database is renamed once the connection is closed.
    const DatabaseRestore::Connection connection{[&] {
                                                     QMetaObject::invokeMethod(
                                                         shown, [&] { here.close(); }, Qt::BlockingQueuedConnection);
                                                 },
                                                 [&] {
                                                     QString why;
                                                     QMetaObject::invokeMethod(
                                                         shown, [&] { why = here.reopen(); },
                                                         Qt::BlockingQueuedConnection);
                                                     return why;
                                                 }};

    DatabaseRestore::Outcome outcome;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const CancelToken::Scope cancellable(token);
        try {
            outcome = restore.run(progress, connection);
        } catch (const std::exception &e) {
            outcome = {};
            outcome.reason = QString::fromLocal8Bit(e.what());
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
    creep.stop();

    window->finish();
    window->repaint();
    window->close();
    if (cancelled)
        *cancelled = !outcome.ok && outcome.unchanged && token.honoured();
    return outcome;
}

void restoreFromMenu(AppContext &context, QWidget *parent, const Restart &restart, const std::function<void()> &end)
{
    Services &services = context.services();
    Prompter &prompter = services.prompter;
    // The right as stored now: another workstation may have taken it since the login.
    const auto allowed = runGuardedFor(
        prompter, [&] { return Operators::holdsRight(services.ADOConnection1, context.operatorName(), Right); });
    if (!allowed)
        return;
    if (!*allowed) {
        prompter.ask(Prompter::Message::warning(u"您没有数据还原的权限！"_s));
        return;
    }
    // The connection stays open while the file is chosen and checked: a cancel or a refusal leaves
    // every window working.
    const QString chosen = prompter.openFileName(Caption, BackupCommand::proposedFolder(services), u"所有文件 (*)"_s);
    if (chosen.isEmpty())
        return;

    std::unique_ptr<DatabaseRestore> restore;
    if (!runGuarded(prompter, u"数据没有还原。"_s, [&] {
            restore = std::make_unique<DatabaseRestore>(services.ADOConnection1, services.IniIo1, chosen,
                                                        services.clock.now());
        }))
        return;
    bool cancelled = false;
    const DatabaseRestore::Outcome outcome = runWithProgress(*restore, services.ADOConnection1, parent, &cancelled);
    if (cancelled) {
        prompter.ask(Prompter::Message::info(CancelledText, Caption));
        return;
    }
    if (!outcome.ok) {
        prompter.ask(DatabaseRestore::failureMessage(outcome));
        return;
    }
    if (!outcome.note.isEmpty())
        prompter.ask(Prompter::Message::warning(outcome.note, Caption));
    prompter.ask(Prompter::Message::info(DatabaseRestore::DoneText));
    // The new instance waits for this one to end before it takes the home folder.
    if (!restart())
        prompter.ask(Prompter::Message::warning(u"程序没有能自动重新启动，请您再次启动程序。"_s));
    end();
}

} // namespace RestoreCommand
