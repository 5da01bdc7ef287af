/*
 * Each exception is thrown inside a try block, caught as anything, and handed to
 * EndForEscapedException, which must end the process with status 255. Its stderr must be exactly
 * one line: the message of a RuntimeError, the what() text of a standard exception, or "Unexpected
 * error" for a thrown value that is not an exception.
 */
#include "platform/fatal_exit.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/runtime_error.h"

namespace tralindo {
namespace {

// Throws what `raise` throws and ends the process as the entry point does.
template <typename Raise>
void EndAfter(Raise raise) {
  try {
    raise();
  } catch (...) {
    EndForEscapedException(std::current_exception());
  }
}

TEST(FatalExitTest, EveryEscapingExceptionEndsWithItsMessageAndStatus255) {
  // The threadsafe style re-runs the test binary for each death test, so the child starts from a
  // clean process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndAfter([] { throw RuntimeError("Error reading from stream"); }),
              ::testing::ExitedWithCode(255), "^Error reading from stream\n$");
  EXPECT_EXIT(EndAfter([] { throw std::bad_alloc(); }), ::testing::ExitedWithCode(255),
              "^std::bad_alloc\n$");
  EXPECT_EXIT(EndAfter([] { throw std::length_error("vector::reserve"); }),
              ::testing::ExitedWithCode(255), "^vector::reserve\n$");
  EXPECT_EXIT(EndAfter([] { throw 42; }), ::testing::ExitedWithCode(255), "^Unexpected error\n$");
}

}  // namespace
}  // namespace tralindo
