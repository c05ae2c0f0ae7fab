// The one pending I/O code of the process. Reads and writes never stop the
// program: a failure leaves its code here, replacing any earlier one, and the
// I/O check after the statement turns it into a report.
#pragma once

#include <cstdint>

namespace classify {

// 0 when no failure is pending; otherwise one of the codes below or the
// Windows code of a failed read or write.
extern std::int32_t PendingIoError;

inline constexpr std::int32_t kInputNotAvailable = 104;
inline constexpr std::int32_t kOutputNotAvailable = 105;
inline constexpr std::int32_t kInvalidNumber = 106;

// Both channels buffer this many bytes; it is also the most one read asks for.
inline constexpr std::uint32_t kChannelBufferSize = 128;

}  // namespace classify
