// The relocations a static program without a loader applies to itself.
#pragma once

#include <cstdint>

namespace classify::platform {

// An entry of the dynamic section and a relocation without addend, as ELF
// lays them out in the processor's word.
struct DynamicEntry {
  std::intptr_t tag;
  std::uintptr_t value;
};

struct Relocation {
  std::uintptr_t offset;
  std::uintptr_t info;
};

inline constexpr std::intptr_t kDynamicEnd = 0;         // DT_NULL
inline constexpr std::intptr_t kRelocations = 17;       // DT_REL
inline constexpr std::intptr_t kRelocationsBytes = 18;  // DT_RELSZ

// What lies at an address of the image: the relocations give places in it
// as numbers, offsets from where it was loaded.
template <typename T>
T* At(std::uintptr_t address) {
  return reinterpret_cast<T*>(address);  // NOLINT(performance-no-int-to-ptr)
}

// Moves each address that a relocation of relative_type names by base, the
// address the program was loaded at (it is linked at 0). The tests check
// that the program is linked with no relocation of another type. The type
// is the low byte of a 32-bit word's info: the processors whose relocations
// carry no addend are 32-bit ones.
inline void ApplyRelativeRelocations(const DynamicEntry* dynamic,
                                     std::uintptr_t base,
                                     std::uintptr_t relative_type) {
  std::uintptr_t table = 0;
  std::uintptr_t bytes = 0;
  for (; dynamic->tag != kDynamicEnd; ++dynamic) {
    if (dynamic->tag == kRelocations) table = dynamic->value;
    if (dynamic->tag == kRelocationsBytes) bytes = dynamic->value;
  }
  const auto* relocation = At<const Relocation>(base + table);
  for (std::uintptr_t i = 0; i < bytes / sizeof(Relocation); ++i) {
    if ((relocation[i].info & 0xFF) != relative_type) continue;
    *At<std::uintptr_t>(base + relocation[i].offset) += base;
  }
}

}  // namespace classify::platform
