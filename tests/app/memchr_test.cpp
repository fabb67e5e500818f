// The Windows programs' memchr (app/win32/memchr.cpp), linked in here as in
// them, against what the C standard asks: the first byte among the first n
// that equals c converted to unsigned char, or none, and no byte read past n.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The standard's memchr, a byte at a time.
const void* first_of(const unsigned char* from, int c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (from[i] == static_cast<unsigned char>(c)) return from + i;
  }
  return nullptr;
}

// Every start within an alignment of 16, every length up to 80, the byte at
// each place within it, just past it or nowhere, and a second copy after the
// first; c as a byte, as a negative int and above 255.
TEST(Memchr, FindsTheFirstOfTheByteWithinTheLength) {
  const int wanted[] = {0, 'x', 0x80, 0xFF, -1, 0x100 + 'x'};
  alignas(16) unsigned char buffer[128];
  for (const int c : wanted) {
    const auto byte = static_cast<unsigned char>(c);
    for (std::size_t start = 0; start < 16; ++start) {
      for (std::size_t n = 0; n <= 80; ++n) {
        for (std::size_t at = 0; at <= n + 1; ++at) {
          SCOPED_TRACE(testing::Message() << "c " << c << ", start " << start << ", n " << n << ", at " << at);
          // Bytes of every value but the one looked for, its neighbours among them.
          for (std::size_t i = 0; i < sizeof(buffer); ++i) {
            const auto other = static_cast<unsigned char>(i * 37 + 11);
            buffer[i] = other == byte ? static_cast<unsigned char>(byte + 1) : other;
          }
          // at == n + 1: nowhere.
          if (at <= n) buffer[start + at] = byte;
          if (at + 3 < n) buffer[start + at + 3] = byte;
          EXPECT_EQ(std::memchr(buffer + start, c, n), first_of(buffer + start, c, n));
        }
      }
    }
  }
}

// Buffers that end where the page after them cannot be read: the search stops
// at their end, found or not, whatever their length.
TEST(Memchr, ReadsNothingPastTheLength) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  auto* pages = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  DWORD was = 0;
  ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &was));
  std::memset(pages, 'a', page);
  const unsigned char* end = pages + page;
  for (std::size_t n = 0; n <= 100; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::memchr(end - n, 'b', n), nullptr);
    if (n == 0) continue;
    pages[page - 1] = 'b';
    EXPECT_EQ(std::memchr(end - n, 'b', n), end - 1);
    pages[page - 1] = 'a';
  }
  EXPECT_EQ(std::memchr(pages, 'b', page), nullptr);
  VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
