#include "CustPrinter.h"
