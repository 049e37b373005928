// Added to staff_domain by the case that includes a library it does not link.
#include "Clockin.h"
