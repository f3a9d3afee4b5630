// An image of palette indices (see indexed_image.h).
#include "image/indexed_image.h"
