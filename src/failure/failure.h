// How the process ends: the I/O check, the failure report and the exit.
//
// A failure is reported once, on standard error, after everything the program
// wrote to standard output has gone out, and the process then ends with exit
// code 1. A normal end is ShutDown(0).
#pragma once

#include <cstdint>
#include <string_view>

// CheckIo reports its own return address, so it must stay a real call that no
// optimisation inlines, clones or folds into another function.
#if defined(__clang__)
#define CLASSIFY_REAL_CALL __attribute__((noinline))
#else
#define CLASSIFY_REAL_CALL __attribute__((noipa))
#endif

namespace classify {

inline constexpr std::string_view kInOutErrorClass = "EInOutError";
inline constexpr std::string_view kDivByZeroClass = "EDivByZero";

// Returns when no I/O code is pending. Otherwise takes the code and reports it
// as an EInOutError at the address just after this call.
CLASSIFY_REAL_CALL void CheckIo();

// The message for a pending I/O code: one of the table's, or "I/O error %d".
std::string_view IoMessage(std::int32_t code);
std::string_view DivisionMessage();

// The part of a path after its last separator. In a double-byte code page a
// separator byte that ends a two-byte character does not count.
std::string_view FileNamePart(std::string_view path);

// The two-line report, zero-terminated, in a fixed buffer that the next call
// reuses. address is the code address where the failure was detected.
std::string_view FormatFailureReport(std::string_view class_name,
                                     std::string_view message,
                                     std::uintptr_t address);

[[noreturn]] void ReportFailure(std::string_view class_name,
                                std::string_view message,
                                std::uintptr_t address);

// Writes out what still waits for standard output and ends the process.
[[noreturn]] void ShutDown(std::int32_t exit_code);

}  // namespace classify
