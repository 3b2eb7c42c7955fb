// A front end that includes an image header: the layering check must refuse it.
#include "engine/image/carrier_image.h"
