// Tests that start processes of their own (balance workers, the program itself) skip, saying why, where a
// program cannot start another: the web build under node.
#pragma once

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_PROCESSES() GTEST_SKIP() << "starts processes of its own, which the web build cannot"
#else
#define SKIP_WITHOUT_PROCESSES() (void)0
#endif
