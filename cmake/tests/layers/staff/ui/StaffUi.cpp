#include "Staff.h"
#include "CoreUi.h"
