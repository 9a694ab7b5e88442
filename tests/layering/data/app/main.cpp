#include "core/a.h"
#include "../lib/core/a.h"
#include "window.h"
#include <vector>
#include "dup.h"
