#include "Staff.h"
#include "CoreUi.h"
#include "Kit.h"
