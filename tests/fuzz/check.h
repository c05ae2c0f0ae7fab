// What a fuzz target's checks do when one fails: end the run, so that the
// fuzzer keeps the input that made it fail.
#pragma once

#include <cstdlib>

namespace classify::fuzz {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace classify::fuzz
