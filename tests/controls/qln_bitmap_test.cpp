#include "controls/qln_bitmap.h"

#include <gtest/gtest.h>
