#include "analysis/Expression.h"
#include <gtest/gtest.h>
