#include "RecordingPrinter.h"
