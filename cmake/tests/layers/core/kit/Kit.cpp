#include "Kit.h"
#include "CoreUi.h"
