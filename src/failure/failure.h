// How the process ends: the I/O check, the failure report and the exit.
//
// A failure is reported once, on standard error, after everything the program
// wrote to standard output has gone out, and the process then ends with exit
// code 1. A normal end is ShutDown(0).
#pragma once

#include <cstdint>

#include "platform/error_codes.h"

// These report their own return address, so each must stay a real call that
// no optimisation inlines, clones or folds into another function.
#ifdef __clang__
#define CLASSIFY_REAL_CALL __attribute__((noinline))
#else
#define CLASSIFY_REAL_CALL __attribute__((noipa))
#endif

namespace classify {

// The run's state (failure/process.h), which a check or a report is handed.
struct Process;

// What failed: an I/O failure with its code, or a division by zero. The
// report names its class and takes its message from the catalog.
enum class FailureClass { kInOutError, kDivByZero };

struct Failure {
  FailureClass failure_class;
  ErrorCode code;  // of an I/O failure
};

constexpr Failure IoFailure(ErrorCode code) {
  return {FailureClass::kInOutError, code};
}

constexpr Failure DivisionByZero() {
  return {FailureClass::kDivByZero, kNoError};
}

// Returns when no I/O code is pending. Otherwise takes the code and reports it
// as an EInOutError at the address just after this call.
CLASSIFY_REAL_CALL void CheckIo(Process& process);

// The address just after this call: the point of its caller that a report
// names.
CLASSIFY_REAL_CALL std::uintptr_t AddressAfterThisCall();

// Writes out the waiting output, then the report of the failure detected at
// address on standard error, and ends the process with exit code 1. When that
// output cannot be written, its failure is reported instead.
[[noreturn]] void ReportFailure(Process& process, Failure failure,
                                std::uintptr_t address);

// Writes out what still waits for standard output and ends the process. Output
// lost at a normal end is reported, and the exit code is then 1.
[[noreturn]] void ShutDown(Process& process, std::int32_t exit_code);

}  // namespace classify
