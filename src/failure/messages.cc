#include <algorithm>
#include <iterator>

#include "console/output.h"
#include "failure/failure.h"

namespace classify {
namespace {

struct IoMessageEntry {
  std::int32_t code;
  std::string_view message;
};

// Searched in this order; codes 2 to 5 are also Windows' own.
constexpr IoMessageEntry kIoMessages[] = {
    {2, "File not found"},
    {3, "Invalid filename"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {100, "Read beyond end of file"},
    {101, "Disk full"},
    {106, "Invalid numeric input"},
};

constexpr std::string_view kOtherIoError = "I/O error ";

// "I/O error " and the code in signed decimal.
char other_io_message[kOtherIoError.size() + sizeof(DecimalText::bytes)];

}  // namespace

std::string_view IoMessage(std::int32_t code) {
  for (const IoMessageEntry& entry : kIoMessages) {
    if (entry.code == code) return entry.message;
  }
  DecimalText number = FormatDecimal(code);
  char* end = std::copy(kOtherIoError.begin(), kOtherIoError.end(),
                        std::begin(other_io_message));
  end = std::copy_n(number.bytes, number.length, end);
  return {other_io_message, static_cast<std::size_t>(end - other_io_message)};
}

std::string_view DivisionMessage() {
  return "Division by zero";
}

}  // namespace classify
