// Affine matrices of the host's geometry; see Geometry.h.
#pragma once

#include "host/Geometry.h"
