#include "epdkit/epdkit.h"
