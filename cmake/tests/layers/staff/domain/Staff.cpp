#include "Staff.h"
#include "Core.h"
