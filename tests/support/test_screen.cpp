// Helpers shared by the tests (see test_screen.h).
#include "test_screen.h"
