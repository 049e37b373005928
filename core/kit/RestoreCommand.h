#pragma once

#include "DatabaseRestore.h"

#include <functional>

class AppContext;
class QWidget;

// The restore as the windows run it: off the window thread, with the progress window painted.
namespace RestoreCommand {

// "数据还原已取消，原有数据没有改变。"
extern const QString CancelledText;

// Runs `restore` on a thread of its own while the progress window "正在进行数据还原操作,请稍候......"
// shows, modal for the whole program so that nothing else starts meanwhile. The program's connection
// `db` is closed and opened again on this thread when the restore asks for it. Its "取消" stops the
// restore (pg_restore is killed, what it built is removed) until the live data begins to change; from
// there on the restore finishes. `*cancelled` says when it was stopped so; the outcome is then a
// failure that changed nothing.
DatabaseRestore::Outcome runWithProgress(const DatabaseRestore &restore, Database &db, QWidget *parent,
                                         bool *cancelled = nullptr);

// Starts the program again; false when it could not be started.
using Restart = std::function<bool()>;

// "数据还原": the operator's right as stored now, the open dialog titled "数据还原" in the backup
// folder, the restore, and its refusal with the reason, or CancelledText when it was cancelled;
// nothing changes when the dialog is cancelled. Once restored: "数据还原完成,请您重新登录", then `restart` starts the
// program again and `end` ends this one (the new one waits for it).
void restoreFromMenu(AppContext &context, QWidget *parent, const Restart &restart, const std::function<void()> &end);

} // namespace RestoreCommand
