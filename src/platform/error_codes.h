// The codes an I/O failure is reported with. The program speaks Windows'
// error codes on every platform: each backend turns its own errors into them
// at the call that failed. A few codes are the program's own.
#pragma once

#include <cstdint>

namespace classify {

// 0 when nothing failed.
using ErrorCode = std::uint32_t;

inline constexpr ErrorCode kNoError = 0;

// Windows' own codes, the ones our backends give.
inline constexpr ErrorCode kInvalidFunction = 1;
inline constexpr ErrorCode kFileNotFound = 2;
inline constexpr ErrorCode kPathNotFound = 3;
inline constexpr ErrorCode kTooManyOpenFiles = 4;
inline constexpr ErrorCode kAccessDenied = 5;
inline constexpr ErrorCode kInvalidHandle = 6;
inline constexpr ErrorCode kWriteFault = 29;
inline constexpr ErrorCode kGeneralFailure = 31;  // device not functioning
inline constexpr ErrorCode kInvalidParameter = 87;
inline constexpr ErrorCode kBrokenPipe = 109;      // the writer has gone
inline constexpr ErrorCode kNotEnoughSpace = 112;  // on the disk
inline constexpr ErrorCode kInsufficientBuffer = 122;
inline constexpr ErrorCode kModuleNotFound = 126;
inline constexpr ErrorCode kNoData = 232;  // the pipe is being closed
inline constexpr ErrorCode kIoDevice = 1117;

// The program's own I/O codes. No platform of today gives 100 or 101, nor 3
// for a standard stream, but each has its message, as the program has always
// had: a code that appears gets it.
inline constexpr ErrorCode kIoReadBeyondEnd = 100;
inline constexpr ErrorCode kIoDiskFull = 101;
inline constexpr ErrorCode kIoInputNotAvailable = 104;
inline constexpr ErrorCode kIoOutputNotAvailable = 105;
inline constexpr ErrorCode kIoInvalidNumber = 106;

}  // namespace classify
