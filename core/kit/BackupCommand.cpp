/*
 * Runs the menu's database backup. It checks the operator's stored right, proposes a folder and
 * file name, and asks where to save. The backup then runs on its own thread under an
 * application-modal progress window, and a cancellation or failure is reported. runWithProgress
 * spins a local event loop until the worker finishes, so the window keeps painting while the call
 * still returns the outcome directly. The bar follows the backup's measured progress, or a timer
 * creeps it until any measurement arrives, and a successful backup's folder is stored for the next
 * proposal.
 */
#include "BackupCommand.h"

#include "AppContext.h"
#include "CancelToken.h"
#include "CommandGuard.h"
#include "Operators.h"
#include "Placement.h"
#include "ProgressWindow.h"
#include "SettingsKeys.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace BackupCommand {

namespace {
const QString Right = u"数据备份"_s;
const QString Caption = u"数据备份"_s;
// The bar runs from 0 to BarEnd.
constexpr int BarEnd = 10000;
} // namespace

const QString CancelledText = u"数据备份已取消。"_s;

Prompter::Message cancelledMessage()
{
    return Prompter::Message::info(CancelledText, Caption);
}

DatabaseBackup::Outcome runWithProgress(const DatabaseBackup &backup, QWidget *parent, bool *cancelled)
{
    CancelToken token;
    auto window = std::make_unique<TProgressWindow>(Caption, u"正在进行数据备份操作,请稍候......"_s, BarEnd, parent);
    window->offerCancel(token);
    window->setWindowModality(Qt::ApplicationModal);
    centreOnScreen(*window);
    window->show();
    window->repaint();

    TProgressWindow *shown = window.get();
    std::atomic<bool> measured{false};
    // Called on the worker thread, so the value reaches the window by a queued call. For example,
    // done 5 of total 10 gives 5*9999/10 = 4999, one short of BarEnd, which finish() fills. A
    // total of 0 or less is ignored and leaves the creep going.
    const DatabaseBackup::Progress progress = [shown, &measured](qint64 done, qint64 total) {
        if (total <= 0)
            return;
        measured = true;
        const int value = int(done * (BarEnd - 1) / total);
        QMetaObject::invokeMethod(
            shown, [shown, value] { shown->setValue(value); }, Qt::QueuedConnection);
    };
    // pg_dump tells nothing of how far it is: the bar creeps towards its end meanwhile.
    QTimer creep;
    creep.setInterval(100);
    QObject::connect(&creep, &QTimer::timeout, shown, [shown, &measured] {
        // Each tick covers a thirtieth of what is left: from 0 it steps to 333, then 322 more,
        // slowing without reaching BarEnd. Once a measurement has come, the creep stops moving the
        // bar.
        if (!measured)
            shown->setValue(shown->bar()->value() + (BarEnd - shown->bar()->value()) / 30);
    });
    creep.start();

    DatabaseBackup::Outcome outcome;
    QEventLoop loop;
    // The worker's captures by reference stay valid because this function waits for it. Outcome is
    // read only after wait(), so the worker's write comes first.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const CancelToken::Scope cancellable(token);
        try {
            outcome = backup.run(progress);
        } catch (const std::exception &e) {
            // A thrown error becomes a failed outcome with its text instead of leaving the thread
            // function.
            outcome = {false, QString::fromLocal8Bit(e.what())};
        }
    }));
    // The connection is queued, so quit is delivered after exec() has started even if the thread
    // finishes first.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
    creep.stop();

    window->finish();
    window->repaint();
    window->close();
    if (cancelled)
        *cancelled = !outcome.ok && token.honoured();
    return outcome;
}

QString proposedFolder(Services &services)
{
    QString last;
    try {
        // A missing key reads as the text "NULL".
        if (services.IniIo1.ReadSection(Tavro::Section).contains(Tavro::BackupDir, Qt::CaseInsensitive))
            last = services.IniIo1.ReadString(Tavro::Section, Tavro::BackupDir).trimmed();
    } catch (const AppError &) {
        // No settings to read: the home's folder is proposed.
    }
    // A remembered folder is proposed only while it still exists as a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString folder = services.backupFolder();
    // Made now, so that the dialog opens in it; a failure is told by the backup itself.
    DatabaseBackup::makeFolder(folder);
    return folder;
}

void backUpFromMenu(AppContext &context, QWidget *parent)
{
    Services &services = context.services();
    Prompter &prompter = services.prompter;
    // The right as stored now: another workstation may have taken it since the login.
    const auto allowed = runGuardedFor(
        prompter, [&] { return Operators::holdsRight(services.ADOConnection1, context.operatorName(), Right); });
    // No value means the guarded lookup failed, and nothing further is shown.
    if (!allowed)
        return;
    if (!*allowed) {
        prompter.ask(Prompter::Message::warning(u"您没有数据备份的权限！"_s));
        return;
    }
    const QDate today = services.clock.today();
    const QString proposed = QDir(proposedFolder(services)).filePath(DatabaseBackup::proposedName(today));
    const QString chosen = prompter.saveFileName(Caption, proposed, u"所有文件 (*)"_s);
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;

    const DatabaseBackup backup(services.ADOConnection1, services.IniIo1, chosen,
                                DatabaseBackup::settingsCopyPath(chosen));
    bool cancelled = false;
    const DatabaseBackup::Outcome outcome = runWithProgress(backup, parent, &cancelled);
    if (cancelled) {
        prompter.ask(cancelledMessage());
        return;
    }
    if (!outcome.ok) {
        prompter.ask(DatabaseBackup::failureMessage(outcome.reason));
        return;
    }
    // The next backup proposes this folder; the backup itself is done whatever happens here.
    const QString folder = QFileInfo(chosen).absolutePath();
    try {
        // The folder is written only when it differs, and a settings error is ignored.
        if (services.IniIo1.ReadString(Tavro::Section, Tavro::BackupDir) != folder)
            services.IniIo1.WriteString(Tavro::Section, Tavro::BackupDir, folder);
    } catch (const AppError &) {
    }
}

} // namespace BackupCommand
