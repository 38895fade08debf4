// The gentle test swat that "--test-swat" asks for at start-up.
#pragma once

#include "core/app.h"

#include <chrono>

// Between the test swat's warning and its reach.
inline constexpr std::chrono::seconds test_swat_look{2};

// Runs a gentle swat on whatever window is in front: no list, timer or cooldown asked.
void test_swat(App& app);
