// All the state of a run of the program: the two standard streams with their
// pending I/O code, the failure messages in force, and the report.
//
// A run has one Process, a static object of the program's: the buffers as
// large as a path live in it rather than on the stack, so that the failure
// path needs no more stack than a normal run.
#pragma once

#include "console/console.h"
#include "failure/messages.h"
#include "failure/report.h"

namespace classify {

struct Process {
  StandardStreams streams;
  MessageCatalog messages;
  FailureReport report;
};

}  // namespace classify
