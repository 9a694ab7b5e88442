#pragma once
#include "app.h"
