// The relocations a static program without a loader applies to itself. g++
// 16 keeps a constant that holds a text's address and its length (a
// string_view passed or returned by value) in data on some processors, to
// load both words at once; their files name the relative relocation that
// moves such an address.
#pragma once

#include <cstdint>

namespace classify::platform {

// An entry of the dynamic section and the two forms of relocation, as ELF
// lays them out in the processor's word: without an addend (the old address
// is in the word it moves) and with one.
struct DynamicEntry {
  std::intptr_t tag;
  std::uintptr_t value;
};

struct Relocation {
  std::uintptr_t offset;
  std::uintptr_t info;
};

struct RelocationWithAddend {
  std::uintptr_t offset;
  std::uintptr_t info;
  std::intptr_t addend;
};

inline constexpr std::intptr_t kDynamicEnd = 0;                  // DT_NULL
inline constexpr std::intptr_t kRelocationsWithAddend = 7;       // DT_RELA
inline constexpr std::intptr_t kRelocationsWithAddendBytes = 8;  // DT_RELASZ
inline constexpr std::intptr_t kRelocations = 17;                // DT_REL
inline constexpr std::intptr_t kRelocationsBytes = 18;           // DT_RELSZ

// A relocation's type: the low byte of a 32-bit info, the low half of a
// 64-bit one.
constexpr std::uintptr_t RelocationType(std::uintptr_t info) {
  return sizeof info == 4 ? info & 0xFF : info & 0xFFFFFFFF;
}

// What lies at an address of the image: the relocations give places in it
// as numbers, offsets from where it was loaded.
template <typename T>
T* At(std::uintptr_t address) {
  return reinterpret_cast<T*>(address);  // NOLINT(performance-no-int-to-ptr)
}

// Moves each address that a relocation of relative_type names by base, the
// address the program was loaded at (it is linked at 0). The tests check
// that the program is linked with no relocation of another type.
inline void ApplyRelativeRelocations(const DynamicEntry* dynamic,
                                     std::uintptr_t base,
                                     std::uintptr_t relative_type) {
  std::uintptr_t table = 0;
  std::uintptr_t bytes = 0;
  std::uintptr_t table_with_addends = 0;
  std::uintptr_t bytes_with_addends = 0;
  for (; dynamic->tag != kDynamicEnd; ++dynamic) {
    if (dynamic->tag == kRelocations) table = dynamic->value;
    if (dynamic->tag == kRelocationsBytes) bytes = dynamic->value;
    if (dynamic->tag == kRelocationsWithAddend) {
      table_with_addends = dynamic->value;
    }
    if (dynamic->tag == kRelocationsWithAddendBytes) {
      bytes_with_addends = dynamic->value;
    }
  }
  const auto* relocation = At<const Relocation>(base + table);
  for (std::uintptr_t i = 0; i < bytes / sizeof *relocation; ++i) {
    if (RelocationType(relocation[i].info) != relative_type) continue;
    *At<std::uintptr_t>(base + relocation[i].offset) += base;
  }
  const auto* with_addend =
      At<const RelocationWithAddend>(base + table_with_addends);
  for (std::uintptr_t i = 0; i < bytes_with_addends / sizeof *with_addend;
       ++i) {
    if (RelocationType(with_addend[i].info) != relative_type) continue;
    *At<std::uintptr_t>(base + with_addend[i].offset) =
        base + static_cast<std::uintptr_t>(with_addend[i].addend);
  }
}

}  // namespace classify::platform
