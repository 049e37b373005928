#include "Core.h"
