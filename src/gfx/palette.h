// Direct palette writes and waits paced by the display's vertical retrace.
#pragma once

#include "platform/machine/screen_services.h"

// Each value is rounded half to even; the low 8 bits are written and the display shows the low 6.
void SetPaletteEntry(ScreenServices& screen, double index, double red, double green, double blue);
// Waits for floor(seconds * 70) + 1 whole retraces (none for a negative value).
void RetraceDelay(ScreenServices& screen, double seconds);
