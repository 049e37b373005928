#pragma once

#include "DatabaseBackup.h"

class AppContext;
class QWidget;
struct Services;

// The backup as the windows run it: off the window thread, with the progress window painted.
namespace BackupCommand {

// Runs `backup` on a thread of its own while the progress window "正在进行数据备份操作,请稍候......"
// shows; the window is modal for the whole program, so that nothing else starts meanwhile, and runs
// its bar to the end before it closes.
DatabaseBackup::Outcome runWithProgress(const DatabaseBackup &backup, QWidget *parent);

// The folder the menu's backup proposes: the last one a backup from the menu went to, else backup/
// under the home folder (made, readable by its owner only, when missing).
QString proposedFolder(Services &services);

// "数据备份": the operator's right as stored now, the save dialog titled "数据备份" proposing
// "<day>备份文件", the backup set, and "数据备份失败！" with the reason when it failed. Nothing is
// written when the dialog is cancelled.
void backUpFromMenu(AppContext &context, QWidget *parent);

} // namespace BackupCommand
