// The engine's point helpers (ccpAdd, ccpSub, …) live with the geometry types.
#ifndef __CC_POINT_EXTENSION_H__
#define __CC_POINT_EXTENSION_H__

#include "CCGeometry.h"

#endif
