#pragma once

#include "Prompter.h"

#include <QDate>
#include <QString>

#include <optional>

class Database;

// The stored shifts (交班表), cash settlements (前台结款) and expenses (支出入帐) as the managers'
// lists show them, and their clean-up by a range of days.
namespace ShiftRecords {

enum class Kind { Shifts, Settlements, Expenses };

// The clean-up's mode as the opening list names it: "交班记录明细", "结款记录明细" or "支出入帐".
QString modeOf(Kind kind);
std::optional<Kind> kindOf(const QString &mode);

QString table(Kind kind);
QString dateColumn(Kind kind);
// The list's order, newest first: by the value of 编号, 序号 or 入帐编号 ("10000" before "9999").
QString order(Kind kind);
// The list on show and on "刷新".
QString listStatement(Kind kind);
// The list after a clean-up: the shifts newest first, the settlements and expenses oldest first.
QString afterClearStatement(Kind kind);

// "...您确信要清理此时间段内的...数据吗？" (caption "警告", OK/Cancel, Cancel on Enter).
Prompter::Message clearQuestion(Kind kind);
// "消费数据清理完毕！"
Prompter::Message clearedMessage();

// Deletes the rows of the table whose day lies from `from` to `to` (inclusive), as one command.
// Kept whatever their day: every open shift (是否交班 off), the settlement of a shift still open,
// and the drawer withdrawals counted in a workstation's open shift (its workstation, from the
// shift's day on). Returns the rows deleted. Throws DbError; nothing is deleted then.
int clear(Database &db, Kind kind, const QDate &from, const QDate &to);

} // namespace ShiftRecords
