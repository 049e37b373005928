#include "Devices.h"
