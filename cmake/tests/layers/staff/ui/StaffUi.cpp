#include "CoreUi.h"
#include "Kit.h"
#include "Staff.h"
