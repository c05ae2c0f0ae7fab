// What the binary tools say of a built program, and what the tests read of it
// themselves: where an address lies in the source, the code of a function,
// its load address and its frames, and a Windows executable's headers and
// version resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace classify::test {

// Where an address of an executable lies, as "file:line" and a line feed
// without folders, by the given addr2line.
std::string SourceAt(const std::string& addr2line, const std::string& exe,
                     std::uint64_t address);

// The same for the first line of a source file under src/ (as
// "app/entry.cc") that holds `text`, searched from the line after the nth
// that holds `after`.
std::string SourceLine(const std::string& source_dir, const std::string& file,
                       const std::string& text, const std::string& after = "",
                       int nth = 1);

// The same in the main routine's source.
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

// An executable's bytes, read as the PE format lays them out.
class PeImage {
 public:
  explicit PeImage(const std::string& path);

  [[nodiscard]] std::uint16_t Machine() const {
    return static_cast<std::uint16_t>(Read(pe() + 4, 2));
  }
  [[nodiscard]] std::uint16_t Magic() const {  // 0x10B PE32, 0x20B PE32+
    return static_cast<std::uint16_t>(Read(optional(), 2));
  }
  [[nodiscard]] std::uint16_t Subsystem() const {
    return static_cast<std::uint16_t>(Read(optional() + 68, 2));
  }
  // The oldest Windows the loader takes it on, by the operating system's and
  // the subsystem's versions in its header, as major * 100 + minor: 501 is
  // Windows XP.
  [[nodiscard]] std::uint32_t OperatingSystemVersion() const {
    return Version(optional() + 40);
  }
  [[nodiscard]] std::uint32_t SubsystemVersion() const {
    return Version(optional() + 48);
  }
  [[nodiscard]] std::uint16_t DllCharacteristics() const {
    return static_cast<std::uint16_t>(Read(optional() + 70, 2));
  }
  [[nodiscard]] std::uint64_t ImageBase() const {
    return wide() ? Read(optional() + 24, 8) : Read(optional() + 28, 4);
  }
  // Where the process starts, as an address at the image base.
  [[nodiscard]] std::uint64_t EntryPoint() const {
    return ImageBase() + Read(optional() + 16, 4);
  }
  // The size of data directory `index`: 3 the exception directory, 5 the
  // base relocations.
  [[nodiscard]] std::uint32_t DirectorySize(int index) const {
    return static_cast<std::uint32_t>(Read(Directory(index) + 4, 4));
  }

  // Moves the image base by delta and adjusts every address the relocation
  // directory names, as a loader does when it loads the image elsewhere.
  // Returns how many addresses it adjusted.
  int Rebase(std::uint64_t delta) {
    int adjusted = 0;
    std::size_t at = FileOffset(Read(Directory(5), 4));
    std::size_t end = at + DirectorySize(5);
    while (at + 8 <= end) {
      std::uint64_t page = Read(at, 4);
      std::size_t block_end = at + Size(at + 4, 4);
      for (at += 8; at + 2 <= block_end; at += 2) {
        auto entry = Read(at, 2);
        std::size_t width = entry >> 12 == 10 ? 8 : entry >> 12 == 3 ? 4 : 0;
        if (width == 0) continue;  // padding
        std::size_t place = FileOffset(page + (entry & 0xFFF));
        Write(place, width, Read(place, width) + delta);
        ++adjusted;
      }
    }
    if (wide()) {
      Write(optional() + 24, 8, ImageBase() + delta);
    } else {
      Write(optional() + 28, 4, ImageBase() + delta);
    }
    return adjusted;
  }

  void Save(const std::string& path) const;

 private:
  [[nodiscard]] std::uint64_t Read(std::size_t at, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
      value = value << 8 | static_cast<unsigned char>(bytes_.at(at + i - 1));
    }
    return value;
  }
  void Write(std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i, value >>= 8) {
      bytes_.at(at + i) = static_cast<char>(value & 0xFF);
    }
  }
  // A position or a size read from the file.
  [[nodiscard]] std::size_t Size(std::size_t at, std::size_t width) const {
    return static_cast<std::size_t>(Read(at, width));
  }
  [[nodiscard]] std::uint32_t Version(std::size_t at) const {
    return static_cast<std::uint32_t>(Read(at, 2) * 100 + Read(at + 2, 2));
  }
  [[nodiscard]] std::size_t pe() const { return Size(0x3C, 4); }
  [[nodiscard]] std::size_t optional() const { return pe() + 24; }
  [[nodiscard]] bool wide() const { return Magic() == 0x20B; }
  [[nodiscard]] std::size_t Directory(int index) const {
    return optional() + (wide() ? 112 : 96) +
           8 * static_cast<std::size_t>(index);
  }
  // Where the byte at a relative address lies in the file.
  [[nodiscard]] std::size_t FileOffset(std::uint64_t address) const {
    std::size_t sections = optional() + Size(pe() + 20, 2);
    for (std::size_t i = 0; i < Read(pe() + 6, 2); ++i) {
      std::size_t section = sections + 40 * i;
      std::uint64_t start = Read(section + 12, 4);
      if (address >= start && address < start + Read(section + 16, 4)) {
        return Size(section + 20, 4) +
               static_cast<std::size_t>(address - start);
      }
    }
    throw std::runtime_error("no section holds that address");
  }

  std::string bytes_;
};

// The value of a key in an executable's version resource.
std::string VersionValue(const std::string& exe, const std::string& key);

}  // namespace classify::test
