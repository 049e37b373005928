#include "Maindlg.h"
