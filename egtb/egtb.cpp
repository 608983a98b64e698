#include "egtb/egtb.h"
