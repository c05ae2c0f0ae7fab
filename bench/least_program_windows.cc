// The least Windows console program for this job, with kernel32 alone and
// no C runtime: one read, the same wrapping arithmetic, one write, and the
// end of the process.
#include <windows.h>

#include <cstdint>

#include "platform/win32/entry_point.h"

namespace {

// Returns where it stopped, so the next call goes on from there; with no digit left the value is
// 0.
const char* Number(const char* at, const char* end, std::uint32_t* value) {
  while (at < end && static_cast<unsigned char>(*at) <= ' ') ++at;
  bool negative = at < end && *at == '-';
  if (negative) ++at;
  std::uint32_t magnitude = 0;
  while (at < end && *at >= '0' && *at <= '9') {
    magnitude = magnitude * 10 + static_cast<std::uint32_t>(*at++ - '0');
  }
  *value = negative ? 0U - magnitude : magnitude;
  return at;
}

}  // namespace

extern "C" void LeastProgramEntry();

CLASSIFY_ENTRY_POINT LeastProgramEntry() {
  char in[128];
  DWORD got = 0;
  if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), in, sizeof in, &got, nullptr) ==
      0) {
    // A failed read counts as empty input: end then equals in, and no byte of the unset buffer is
    // read.
    got = 0;
  }
  const char* end = in + got;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  // The innermost call runs first, so a, b and c are taken in input order.
  Number(Number(Number(in, end, &a), end, &b), end, &c);
  // For 3 5 2 this is 16 / 8 = 2. The divisor is a multiple of 4, never -1, so the quotient cannot
  // overflow.
  auto q = static_cast<std::int32_t>((a + b) * 2U) /
           static_cast<std::int32_t>(c << 2U);
  std::uint32_t magnitude = q < 0 ? 0U - static_cast<std::uint32_t>(q)
                                  : static_cast<std::uint32_t>(q);
  char digits[12];
  int count = 0;
  // Digits come out lowest first, 120 as 0, 2, 1, and are copied backwards below; zero still
  // yields one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The longest answer is a sign, 9 digits and 13 bytes of word: 23.
  char out[32];
  DWORD length = 0;
  if (q < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  auto third = static_cast<std::int32_t>(c);
  const char* word = q == third  ? "Kvadratna\r\n"
                     : q < third ? "pryamokutna\r\n"
                                 : "";
  while (*word != '\0') out[length++] = *word++;
  DWORD written = 0;
  BOOL wrote = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out, length, &written,
                         nullptr);
  // A partial write also exits with 1.
  ExitProcess(wrote != 0 && written == length ? 0 : 1);
}
