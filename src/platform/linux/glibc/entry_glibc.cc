// The process's entry over the C library.
#include "platform/linux/start_linux.h"

int main(int argc, char** argv) {
  classify::platform::StartOnLinux(argc, argv);
}
