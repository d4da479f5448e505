#pragma once
#include "midi/map.h"
