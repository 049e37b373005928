#include "PtHz.h"
