/*
 * Answers the platform layer's calls out of one global state object, which a test fills before it
 * runs code and inspects afterwards. Scripted reads and write errors are taken from the front of
 * their queues, so a test lists them in the order they should happen. A named file is read through
 * the name and position that OpenRegularFile stores, so a read of kFile needs a successful open
 * first. EndProcess leaves its exit code in the state and jumps through process_end to RunProgram,
 * which returns that code.
 */
#include "fake_platform.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

namespace classify::fake {

Platform state;

namespace {

// Points into RunProgram's own frame, so RunProgram clears it both after a jump and after a plain
// return.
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
}

int RunProgram(const std::function<void()>& body) {
  std::jmp_buf end;
  process_end = &end;
  // The direct call gives 0 and runs the body; the jump from EndProcess arrives here with 1 and
  // skips it.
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
  // The stream's numeric value indexes both arrays, so the enumerators must keep the order input,
  // output, error.
  auto index = static_cast<std::size_t>(stream);
  state.calls.push_back(std::string("StandardHandle(") + kNames[index] + ")");
  return state.standard[index];
}

FileType FileTypeOf(Handle handle) {
  state.calls.push_back("FileTypeOf(" + fake::HandleName(handle) + ")");
  return state.output_type;
}

ErrorCode ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count) {
  state.calls.push_back("Read(" + fake::HandleName(handle) + ")");
  *count = 0;
  if (handle == fake::kFile) {
    const fake::File& file = state.files.at(state.open_file);
    // With good_reads at 2, the third read fails, and so do later ones, because a failure does not
    // advance file_reads.
    if (file.read_error != 0 && state.file_reads == file.good_reads) {
      return file.read_error;
    }
    ++state.file_reads;
    std::size_t most =
        file.piece == 0 ? size : std::min<std::size_t>(file.piece, size);
    // At the end of the contents this is empty, so the read succeeds with a count of 0.
    std::string piece = file.contents.substr(state.file_position, most);
    piece.copy(reinterpret_cast<char*>(buffer), piece.size());
    state.file_position += piece.size();
    *count = static_cast<std::uint32_t>(piece.size());
    return kNoError;
  }
  state.read_sizes.push_back(size);
  if (state.reads.empty()) return kNoError;
  fake::ReadResult& next = state.reads.front();
  // An error wins over any bytes in the same entry, and the count stays 0.
  if (next.error != 0) {
    ErrorCode error = next.error;
    state.reads.pop_front();
    return error;
  }
  // A long answer is handed out over several reads, as a pipe would.
  std::uint32_t taken = 0;
  // Ten bytes read with a size of 4 come out as 4, 4 and 2; the entry leaves the queue once it is
  // empty.
  while (taken < size && taken < next.bytes.size()) {
    buffer[taken] = static_cast<std::uint8_t>(next.bytes[taken]);
    ++taken;
  }
  next.bytes.erase(0, taken);
  if (next.bytes.empty()) state.reads.pop_front();
  *count = taken;
  return kNoError;
}

ErrorCode WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  std::string written(bytes, count);
  state.calls.push_back("Write(" + fake::HandleName(handle) + "," + written +
                        ")");
  ErrorCode error = 0;
  if (!state.write_errors.empty()) {
    error = state.write_errors.front();
    state.write_errors.pop_front();
  }
  // A failed write shows up in calls but not here, so WrittenTo leaves it out.
  if (error == 0) state.writes.push_back({handle, written});
  return error;
}

void CloseHandle(Handle handle) {
  state.calls.push_back("Close(" + fake::HandleName(handle) + ")");
}

ErrorCode OpenRegularFile(const char* path, Handle* file) {
  state.calls.push_back(std::string("OpenRegularFile(") + path + ")");
  *file = kNoHandle;
  auto found = state.files.find(path);
  if (found == state.files.end()) return kFileNotFound;
  if (!found->second.regular) return kAccessDenied;
  // Reached only on success: a refused open leaves the previous file's name and position alone.
  state.open_file = path;
  state.file_position = 0;
  state.file_reads = 0;
  *file = fake::kFile;
  return kNoError;
}

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  auto holds = [&](const fake::Module& module) {
    // The first test keeps the unsigned subtraction from wrapping, and subtracting avoids an
    // overflow in base + size. The end is exclusive.
    return address >= module.base && address - module.base < module.size;
  };
  auto found = std::find_if(state.modules.begin(), state.modules.end(), holds);
  if (found == state.modules.end()) return false;
  *base = found->base;
  return true;
}

ErrorCode ModuleFileName(std::uintptr_t base, CodePage code_page, char* path,
                         std::uint32_t size, std::uint32_t* length) {
  *length = 0;
  std::string found;
  if (base == 0) {
    bool utf8 =
        code_page == CodePage::kUtf8 && !state.utf8_program_path.empty();
    found = utf8 ? state.utf8_program_path : state.program_path;
  }
  // Runs for base 0 too, so a listed module with that base would replace the program's path.
  for (const fake::Module& module : state.modules) {
    if (module.base == base) found = module.path;
  }
  if (found.empty()) return kModuleNotFound;
  if (size == 0) return kInsufficientBuffer;
  // One byte is kept for the zero: "abcdef" with a size of 4 gives "abc", length 3 and
  // kInsufficientBuffer. A size of 0 has returned already, since size - 1 would wrap.
  bool cut = found.size() > size - 1;
  if (cut) found.resize(size - 1);
  found.copy(path, found.size());
  path[found.size()] = '\0';
  *length = static_cast<std::uint32_t>(found.size());
  return cut ? kInsufficientBuffer : kNoError;
}

char PathSeparator() {
  return state.separator;
}

bool IsLeadByte(std::uint8_t byte) {
  return state.lead_byte != 0 && byte == state.lead_byte;
}

void ConvertToOemCodePage(char* text, CodePage code_page) {
  state.conversions.push_back(code_page);
  for (; *text != '\0'; ++text) {
    if (state.oem_from != 0 && *text == state.oem_from) *text = state.oem_to;
  }
}

bool WriteToWideConsole(Handle handle, std::string_view text,
                        CodePage code_page) {
  if (handle != fake::kError || !state.error_is_console) return false;
  std::string written(text);
  state.calls.push_back("WriteConsole(" + fake::HandleName(handle) + "," +
                        (code_page == CodePage::kUtf8 ? "utf8" : "ansi") + "," +
                        written + ")");
  // Stored like an ordinary write, so WrittenTo includes console text, but no entry of
  // write_errors is used up.
  state.writes.push_back({handle, written});
  return true;
}

std::string_view SystemHelpOption() {
  return "/?";
}

void EndProcess(std::int32_t exit_code) {
  state.calls.push_back("End(" + std::to_string(exit_code) + ")");
  state.exit_code = exit_code;
  // Outside RunProgram there is nowhere to jump, so the test process aborts instead of returning
  // to the caller.
  if (fake::process_end != nullptr) std::longjmp(*fake::process_end, 1);
  std::abort();
}

}  // namespace classify::platform
