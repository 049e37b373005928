#include "ClockinUi.h"
#include "Clockin.h"
#include "CoreUi.h"
