#include <vector>
#include "lower/Lower.h"
#include "upper/Upper.h"
#include "upper_export.h"
