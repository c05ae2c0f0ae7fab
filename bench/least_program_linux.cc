// The least Linux program for this job, with no C library, on any processor
// the program is built for: one read, the same wrapping arithmetic, one
// write, and the exit. No checks, no buffering, no waiting. The instruction
// count measures the program against it; it starts as the program does and
// makes its calls the same way.
#include <asm/unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/linux/syscall/system_call.h"

asm(CLASSIFY_ENTRY_POINT);

namespace {

using classify::platform::kernel::Address;
using classify::platform::kernel::SystemCall;

const char* Number(const char* at, const char* end, std::uint32_t* value) {
  std::uint32_t sign = 0;
  std::uint32_t magnitude = 0;
  while (at < end && static_cast<unsigned char>(*at) <= ' ') ++at;
  if (at < end && *at == '-') {
    sign = 1;
    ++at;
  }
  while (at < end && *at >= '0' && *at <= '9') {
    magnitude = magnitude * 10 + static_cast<std::uint32_t>(*at++ - '0');
  }
  *value = sign != 0 ? 0U - magnitude : magnitude;
  return at;
}

}  // namespace

extern "C" [[noreturn]] void classify_start_linux(std::uintptr_t* stack);

extern "C" void classify_start_linux(std::uintptr_t* /*stack*/) {
  char in[128];
  char out[32];
  long got = SystemCall(__NR_read, 0, Address(in), sizeof in);
  const char* at = in;
  const char* end = in + (got > 0 ? got : 0);
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  at = Number(at, end, &a);
  at = Number(at, end, &b);
  Number(at, end, &c);
  auto q = static_cast<std::int32_t>((a + b) * 2U) /
           static_cast<std::int32_t>(c << 2);
  std::uint32_t magnitude = q < 0 ? 0U - static_cast<std::uint32_t>(q)
                                  : static_cast<std::uint32_t>(q);
  char digits[12];
  int count = 0;
  long length = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (q < 0) out[length++] = '-';
  while (count != 0) out[length++] = digits[--count];
  auto word_of_c = static_cast<std::int32_t>(c);
  const char* word = q == word_of_c  ? "Kvadratna\r\n"
                     : q < word_of_c ? "pryamokutna\r\n"
                                     : "";
  while (*word != '\0') out[length++] = *word++;
  long written = SystemCall(__NR_write, 1, Address(out), length);
  for (;;) SystemCall(__NR_exit_group, written == length ? 0 : 1);
}
