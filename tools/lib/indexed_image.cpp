// An image of palette indices (see indexed_image.h).
#include "indexed_image.h"
