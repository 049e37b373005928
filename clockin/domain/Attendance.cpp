/*
 * Names the four tables the clock-in program shares with hotel.
 */
#include "Attendance.h"

using namespace Qt::StringLiterals;

namespace Attendance {

QStringList sharedTables()
{
    return {u"员工信息"_s, u"班次设置"_s, u"考勤设置"_s, u"考勤表"_s};
}

} // namespace Attendance
