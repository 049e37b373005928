#include "CashDrawer.h"
