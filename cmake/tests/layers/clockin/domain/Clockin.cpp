#include "Clockin.h"
#include "Core.h"
