#pragma once

#include "DatabaseBackup.h"

class AppContext;
class QWidget;
struct Services;

// The backup as the windows run it: off the window thread, with the progress window painted.
namespace BackupCommand {

// "数据备份已取消。"
extern const QString CancelledText;
// The box that says the backup was cancelled.
Prompter::Message cancelledMessage();

// Runs `backup` on a thread of its own while the progress window "正在进行数据备份操作,请稍候......"
// shows; the window is modal for the whole program, so that nothing else starts meanwhile, and runs
// its bar to the end before it closes. Its "取消" stops the backup (pg_dump is killed, the copies under
// way are removed); `*cancelled` then says so, and the outcome is a failure.
DatabaseBackup::Outcome runWithProgress(const DatabaseBackup &backup, QWidget *parent, bool *cancelled = nullptr);

// The folder the menu's backup proposes: the last one a backup from the menu went to, else backup/
// under the home folder (made, readable by its owner only, when missing).
QString proposedFolder(Services &services);

// "数据备份": the operator's right as stored now, the save dialog titled "数据备份" proposing
// "<day>备份文件", the backup set, and "数据备份失败！" with the reason when it failed, or
// "数据备份已取消。" when it was cancelled. Nothing is written when the dialog is cancelled.
void backUpFromMenu(AppContext &context, QWidget *parent);

} // namespace BackupCommand
