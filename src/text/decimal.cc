#include "text/decimal.h"

namespace classify {

DecimalText FormatDecimal(std::int32_t value) {
  char digits[10];
  std::uint32_t count = 0;
  // The magnitude in unsigned arithmetic, so that -2147483648 has one too.
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0U - magnitude;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  DecimalText text = {};
  if (value < 0) text.bytes[text.length++] = '-';
  while (count > 0) text.bytes[text.length++] = digits[--count];
  return text;
}

}  // namespace classify
