#include "DemoData.h"

namespace DemoData {
const char *const OperatorName = "管理员";
const char *const OperatorPassword = "8888";
void fill(Database &, TBast &) {}
} // namespace DemoData
