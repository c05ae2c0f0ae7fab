// The helpers a program without a C library carries, linked into this test in
// place of the C library's own, against plain reference loops: every length,
// alignment and place of a match that their fast paths treat differently.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Called through pointers, so that the compiler cannot put its own in place.
// The names link to this program's own definitions, not the C library's.
const void* (*volatile find_byte)(const void*, int, std::size_t) = memchr;
int (*volatile compare)(const void*, const void*, std::size_t) = memcmp;
int (*volatile differ)(const void*, const void*, std::size_t) = bcmp;
void* (*volatile move)(void*, const void*, std::size_t) = memmove;
std::size_t (*volatile measure_wide)(const wchar_t*) = wcslen;

TEST(FreestandingTest, MemchrFindsTheFirstMatchAtEveryPlace) {
  // A match at every position of one long count, past the first blocks that
  // a fast path may take a step at a time; at fewer, further apart, in the
  // others.
  constexpr std::size_t kEveryPosition = 160;
  std::vector<unsigned char> bytes(300, 'x');
  for (std::size_t offset = 0; offset < 17; ++offset) {
    for (std::size_t count = 0; count + offset <= 200; ++count) {
      const unsigned char* start = bytes.data() + offset;
      EXPECT_EQ(find_byte(start, '\n', count), nullptr) << offset << count;
      for (std::size_t at = 0; at < count;
           at += count == kEveryPosition ? 1 : 1 + at / 8) {
        bytes[offset + at] = '\n';
        bytes[offset + count - 1] = '\n';  // a later match must not win
        EXPECT_EQ(find_byte(start, '\n', count), start + at)
            << offset << " " << count << " " << at;
        // Only the count's bytes are looked at.
        EXPECT_EQ(find_byte(start, '\n', at), nullptr);
        bytes[offset + at] = 'x';
        bytes[offset + count - 1] = 'x';
      }
    }
  }
  // A value above 127, and one given as a negative int.
  unsigned char high[40] = {};
  high[33] = 0xE9;
  EXPECT_EQ(find_byte(high, 0xE9, sizeof high), high + 33);
  EXPECT_EQ(find_byte(high, -23, sizeof high), high + 33);
}

TEST(FreestandingTest, MemcmpAndBcmpOrderAndTellApart) {
  for (std::size_t count = 0; count < 40; ++count) {
    std::string a(count, 'a');
    std::string b = a;
    EXPECT_EQ(compare(a.data(), b.data(), count), 0);
    EXPECT_EQ(differ(a.data(), b.data(), count), 0);
    for (std::size_t at = 0; at < count; ++at) {
      b[at] = '\xF0';  // above 127: bytes compare unsigned
      EXPECT_LT(compare(a.data(), b.data(), count), 0) << count << at;
      EXPECT_GT(compare(b.data(), a.data(), count), 0) << count << at;
      EXPECT_NE(differ(a.data(), b.data(), count), 0) << count << at;
      b[at] = 'a';
    }
  }
}

TEST(FreestandingTest, MemmoveCopiesOverlappingRunsBothWays) {
  for (std::ptrdiff_t shift : {-5, -1, 1, 5}) {
    std::string text = "0123456789abcdefghij";
    std::string expected = text;
    std::size_t from = 5;
    auto to =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) + shift);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(from), 10,
                expected.begin() + static_cast<std::ptrdiff_t>(to));
    move(text.data() + to, text.data() + from, 10);
    EXPECT_EQ(text, expected) << shift;
  }
}

TEST(FreestandingTest, WcslenCountsTheLettersBeforeTheFirstZero) {
  // Letters past one byte's range, and a zero after the first that must not
  // count.
  for (std::size_t count = 0; count < 20; ++count) {
    std::wstring text(count, L'\x0416');
    text += L'\0';
    text += L"more";
    EXPECT_EQ(measure_wide(text.c_str()), count);
  }
}

}  // namespace
