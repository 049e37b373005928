#pragma once

#include "DatabaseRestore.h"

#include <functional>

class AppContext;
class QWidget;

// The restore as the windows run it: off the window thread, with the progress window painted.
namespace RestoreCommand {

// Runs `restore` on a thread of its own while the progress window "正在进行数据还原操作,请稍候......"
// shows, modal for the whole program so that nothing else starts meanwhile. The program's connection
// `db` is closed and opened again on this thread when the restore asks for it.
DatabaseRestore::Outcome runWithProgress(const DatabaseRestore &restore, Database &db, QWidget *parent);

// Starts the program again; false when it could not be started.
using Restart = std::function<bool()>;

// "数据还原": the operator's right as stored now, the open dialog titled "数据还原" in the backup
// folder, the restore, and its refusal with the reason; nothing changes when the dialog is
// cancelled. Once restored: "数据还原完成,请您重新登录", then `restart` starts the program again and
// `end` ends this one (the new one waits for it).
void restoreFromMenu(AppContext &context, QWidget *parent, const Restart &restart, const std::function<void()> &end);

} // namespace RestoreCommand
