// The few helpers the compiler may call on its own, for a program linked
// without a C library (Windows and Linux alike). Compiled so that these loops
// are not turned back into calls of themselves.
#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>

#include <algorithm>
#endif

namespace {

#ifndef __SSE2__
constexpr std::uintptr_t kOnes = ~std::uintptr_t{0} / 0xFF;  // 0x0101...01
constexpr std::uintptr_t kHighs = kOnes * 0x80;              // 0x8080...80

// Non-zero when one of word's bytes is zero.
std::uintptr_t HasZeroByte(std::uintptr_t word) {
  return (word - kOnes) & ~word & kHighs;
}
#endif

}  // namespace

extern "C" {

// Declared here, as the C library's headers would: this file stands in for
// them.
void* memcpy(void* destination, const void* source, std::size_t count);
void* memmove(void* destination, const void* source, std::size_t count);
void* memset(void* destination, int value, std::size_t count);
int memcmp(const void* left, const void* right, std::size_t count);
int bcmp(const void* left, const void* right, std::size_t count);
void* memchr(const void* bytes, int value, std::size_t count);
std::size_t strlen(const char* text);
std::size_t wcslen(const wchar_t* text);

void* memcpy(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  while (count-- > 0) *to++ = *from++;
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to < from) {
    while (count-- > 0) *to++ = *from++;
  } else {
    while (count-- > 0) to[count] = from[count];
  }
  return destination;
}

void* memset(void* destination, int value, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  while (count-- > 0) *to++ = static_cast<unsigned char>(value);
  return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Whether two runs of bytes differ; clang asks for it where only equality
// counts.
int bcmp(const void* left, const void* right, std::size_t count) {
  return memcmp(left, right, count);
}

// Skipping a long line looks at every byte of it: sixteen at a time where
// the processor has SSE2 (every x86-64 one), a word at a time elsewhere.
void* memchr(const void* bytes, int value, std::size_t count) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  const auto wanted = static_cast<unsigned char>(value);
#ifdef __SSE2__
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(wanted));
  auto matches = [&](const unsigned char* block) {
    return _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), pattern);
  };
  // Sixty-four bytes a step while no byte matches. The last step ends at the
  // end, over bytes looked at already and holding no match; the step with a
  // match is looked at again sixteen bytes at a time.
  if (count >= 64) {
    const unsigned char* last = at + count - 64;
    for (;; at += 64) {
      at = std::min(at, last);
      __m128i any =
          _mm_or_si128(_mm_or_si128(matches(at), matches(at + 16)),
                       _mm_or_si128(matches(at + 32), matches(at + 48)));
      if (_mm_movemask_epi8(any) != 0) break;
      if (at == last) return nullptr;
    }
    count = 64;
  }
  for (; count >= 16; at += 16, count -= 16) {
    int found = _mm_movemask_epi8(matches(at));
    if (found != 0) {
      return const_cast<unsigned char*>(
          at + __builtin_ctz(static_cast<unsigned>(found)));
    }
  }
  // The rest in one more step, over the last sixteen bytes: those before the
  // rest were looked at already and hold no match.
  if (count > 0 && at - static_cast<const unsigned char*>(bytes) >= 16) {
    const unsigned char* last = at + count - 16;
    int found = _mm_movemask_epi8(matches(last));
    if (found == 0) return nullptr;
    return const_cast<unsigned char*>(
        last + __builtin_ctz(static_cast<unsigned>(found)));
  }
#else
  const std::uintptr_t pattern = kOnes * wanted;
  while (count >= sizeof(std::uintptr_t)) {
    std::uintptr_t word = 0;
    __builtin_memcpy(&word, at, sizeof word);  // one load, at any alignment
    if (HasZeroByte(word ^ pattern) != 0) break;
    at += sizeof word;
    count -= sizeof word;
  }
#endif
  for (; count > 0; ++at, --count) {
    if (*at == wanted) return const_cast<unsigned char*>(at);
  }
  return nullptr;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// The Windows entry measures its command line with it.
std::size_t wcslen(const wchar_t* text) {
  std::size_t length = 0;
  while (text[length] != L'\0') ++length;
  return length;
}

#ifdef __ARM_EABI__
// 32-bit ARM may divide in a helper of the compiler's, which calls one of
// these on a zero divisor; the helper library's own raise SIGFPE through the
// C library. The program checks every divisor first, so neither is ever
// called: if one were, it stops the process at once.
int __aeabi_idiv0(int result);
long long __aeabi_ldiv0(long long result);

int __aeabi_idiv0(int /*result*/) {
  __builtin_trap();
}

long long __aeabi_ldiv0(long long /*result*/) {
  __builtin_trap();
}
#endif

}  // extern "C"
