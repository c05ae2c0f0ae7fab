// What the binary tools say of a built program: where an address lies in the
// source, and the code of a function.
#pragma once

#include <cstdint>
#include <string>

namespace classify::test {

// Where an address of an executable lies, as "file:line" and a line feed
// without folders, by the given addr2line.
std::string SourceAt(const std::string& addr2line, const std::string& exe,
                     std::uint64_t address);

// The same for the first line of the main routine's source that holds
// `text`, searched from the line after the nth that holds `after`.
std::string MainRoutineLine(const std::string& source_dir,
                            const std::string& text,
                            const std::string& after = "", int nth = 1);

// The load address that offsets in the report count from: the image base of
// a position-dependent program, 0 for a position-independent one. Read by
// readelf, which knows every processor's headers and byte order.
std::uint64_t ImageBase(const std::string& path);

// The bytes a line of a disassembly takes from the stack for a frame, 0 when
// it makes none.
std::uint64_t FrameSize(const std::string& line);

// The disassembly of one function of an executable, by the given objdump;
// empty when there is none of that name.
std::string Disassembly(const std::string& objdump, const std::string& exe,
                        const std::string& function);

}  // namespace classify::test
