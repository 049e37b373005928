#include "QtPrintBackend.h"
