// All the state of a run of the program: the two standard channels with their
// pending I/O code, and the failure messages in force.
#pragma once

#include "console/console.h"
#include "failure/messages.h"

namespace classify {

struct Process {
  Console console;
  MessageCatalog messages;
};

}  // namespace classify
