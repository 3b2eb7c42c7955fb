// The image layer including the formats layer: the layering check must refuse it.
#include "engine/formats/magic.h"
