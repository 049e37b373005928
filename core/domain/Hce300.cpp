#include "Hce300.h"
