// The standard data interfaces that commands and signals carry on their bosses.
#pragma once

#include "host/IIntData.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
