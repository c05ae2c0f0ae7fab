#include "fake_platform.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include "console/input.h"
#include "console/output.h"
#include "console/pending_io.h"
#include "failure/message_file.h"

namespace classify::fake {

Platform state;

namespace {

std::jmp_buf* process_end = nullptr;

std::string HandleName(Handle handle) {
  switch (handle) {
    case kInput:
      return "in";
    case kOutput:
      return "out";
    case kError:
      return "err";
    default:
      return std::to_string(handle);
  }
}

}  // namespace

void Reset() {
  state = Platform{};
  InputChannel = {};
  OutputChannel = {};
  PendingIoError = 0;
  Messages = {};
}

int RunProgram(const std::function<void()>& body) {
  std::jmp_buf end;
  process_end = &end;
  if (setjmp(end) == 0) {
    body();
    process_end = nullptr;
    return -1;
  }
  process_end = nullptr;
  return state.exit_code;
}

std::string WrittenTo(Handle handle) {
  std::string bytes;
  for (const WriteCall& write : state.writes) {
    if (write.handle == handle) bytes += write.bytes;
  }
  return bytes;
}

}  // namespace classify::fake

namespace classify::platform {

using fake::state;

Handle StandardHandle(StandardStream stream) {
  constexpr const char* kNames[] = {"in", "out", "err"};
  auto index = static_cast<std::size_t>(stream);
  state.calls.push_back(std::string("StandardHandle(") + kNames[index] + ")");
  return state.standard[index];
}

FileType FileTypeOf(Handle handle) {
  state.calls.push_back("FileTypeOf(" + fake::HandleName(handle) + ")");
  return state.output_type;
}

bool ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t* count) {
  state.calls.push_back("Read(" + fake::HandleName(handle) + ")");
  *count = 0;
  if (handle == fake::kFile) {
    const fake::File& file = state.files.at(state.open_file);
    if (file.read_error != 0) {
      state.last_error = file.read_error;
      return false;
    }
    std::string piece = file.contents.substr(state.file_position, size);
    piece.copy(reinterpret_cast<char*>(buffer), piece.size());
    state.file_position += piece.size();
    *count = static_cast<std::uint32_t>(piece.size());
    return true;
  }
  state.read_sizes.push_back(size);
  if (state.reads.empty()) return true;
  fake::ReadResult& next = state.reads.front();
  if (next.error != 0) {
    state.last_error = next.error;
    state.reads.pop_front();
    return false;
  }
  // A long answer is handed out over several reads, as a pipe would.
  std::uint32_t taken = 0;
  while (taken < size && taken < next.bytes.size()) {
    buffer[taken] = static_cast<std::uint8_t>(next.bytes[taken]);
    ++taken;
  }
  next.bytes.erase(0, taken);
  if (next.bytes.empty()) state.reads.pop_front();
  *count = taken;
  return true;
}

bool WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  std::string written(bytes, count);
  state.calls.push_back("Write(" + fake::HandleName(handle) + "," + written +
                        ")");
  std::uint32_t error = 0;
  if (!state.write_errors.empty()) {
    error = state.write_errors.front();
    state.write_errors.pop_front();
  }
  if (error != 0) {
    state.last_error = error;
    return false;
  }
  state.writes.push_back({handle, written});
  return true;
}

void CloseHandle(Handle handle) {
  state.calls.push_back("Close(" + fake::HandleName(handle) + ")");
}

Handle OpenRegularFile(const char* path) {
  state.calls.push_back(std::string("OpenRegularFile(") + path + ")");
  auto found = state.files.find(path);
  if (found == state.files.end() || !found->second.regular) {
    return kInvalidHandle;
  }
  state.open_file = path;
  state.file_position = 0;
  return fake::kFile;
}

std::uint32_t LastError() {
  return state.last_error;
}

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  auto holds = [&](const fake::Module& module) {
    return address >= module.base && address - module.base < module.size;
  };
  auto found = std::find_if(state.modules.begin(), state.modules.end(), holds);
  if (found == state.modules.end()) return false;
  *base = found->base;
  return true;
}

std::uint32_t ModuleFileName(std::uintptr_t base, char* path,
                             std::uint32_t size) {
  std::string found;
  if (base == 0) found = state.program_path;
  for (const fake::Module& module : state.modules) {
    if (module.base == base) found = module.path;
  }
  if (found.empty() || size == 0) return 0;
  auto length = static_cast<std::uint32_t>(found.size());
  if (length > size - 1) length = size - 1;
  found.copy(path, length);
  path[length] = '\0';
  return length;
}

char PathSeparator() {
  return state.separator;
}

bool IsLeadByte(std::uint8_t byte) {
  return state.lead_byte != 0 && byte == state.lead_byte;
}

void ConvertToOemCodePage(char* text) {
  for (; *text != '\0'; ++text) {
    if (state.oem_from != 0 && *text == state.oem_from) *text = state.oem_to;
  }
}

void EndProcess(std::int32_t exit_code) {
  state.calls.push_back("End(" + std::to_string(exit_code) + ")");
  state.exit_code = exit_code;
  if (fake::process_end != nullptr) std::longjmp(*fake::process_end, 1);
  std::abort();
}

}  // namespace classify::platform
