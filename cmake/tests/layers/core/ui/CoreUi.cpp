#include "CoreUi.h"
#include "Core.h"
