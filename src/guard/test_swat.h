// The gentle test swat that "--test-swat" asks for at start-up.
#pragma once

#include "main/app.h"

// Runs a gentle swat on whatever window is in front.
void test_swat(App& app);
