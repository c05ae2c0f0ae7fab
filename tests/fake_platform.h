// A scripted stand-in for the platform layer, linked into the unit tests in
// place of the real one. It records every call and ends the "process" with a
// jump back to RunProgram.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace classify::fake {

using platform::FileType;
using platform::Handle;

inline constexpr Handle kInput = 10;
inline constexpr Handle kOutput = 11;
inline constexpr Handle kError = 12;

// One answer to a read: bytes, or a failure with a Windows code.
struct ReadResult {
  std::string bytes;
  ErrorCode error = 0;
};

struct Module {
  std::uintptr_t base;
  std::uintptr_t size;
  std::string path;
};

// A file the program may open by name.
struct File {
  std::string contents;
  bool regular = true;         // false: a directory, a pipe or a device
  ErrorCode read_error = 0;    // the code its reads fail with, after
  std::size_t good_reads = 0;  // this many reads have succeeded
  std::size_t piece = 0;  // the most one read hands over; 0: all it asks for
};

inline constexpr Handle kFile = 20;

struct WriteCall {
  Handle handle;
  std::string bytes;
};

struct Platform {
  Handle standard[3] = {kInput, kOutput, kError};
  FileType output_type = FileType::kOther;
  std::deque<ReadResult> reads;        // then the end of input
  std::deque<ErrorCode> write_errors;  // one per write, 0 for success
  std::map<std::string, File> files;
  std::string open_file;  // the name of the one open file
  std::size_t file_position = 0;
  std::size_t file_reads = 0;
  std::vector<Module> modules;
  std::string program_path = "C:\\bin\\classify.exe";  // in the ANSI code page
  std::string utf8_program_path;  // in UTF-8, where it differs
  bool error_is_console = false;  // standard error is a console
  char separator = '\\';
  std::uint8_t lead_byte = 0;     // 0: a single-byte code page
  char oem_from = 0, oem_to = 0;  // the one byte the OEM conversion changes
  std::vector<platform::CodePage> conversions;  // to the OEM code page, from

  std::vector<std::string> calls;  // every call, in order
  std::vector<WriteCall> writes;   // the successful writes
  std::vector<std::uint32_t> read_sizes;
  int exit_code = -1;
};

extern Platform state;

// Resets the fake.
void Reset();

// Runs body until the process ends; returns the exit code, or -1 when body
// returned without ending it.
int RunProgram(const std::function<void()>& body);

// All bytes written successfully to a handle, in order.
std::string WrittenTo(Handle handle);

}  // namespace classify::fake
