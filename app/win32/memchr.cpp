// memchr for the Windows programs, 16 bytes at a time: the C library that
// mingw-w64 links them with (msvcrt.dll) looks at one byte at a time under
// Wine, and every load scans the whole document for a NUL.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

extern "C" void* memchr(const void* from, int c, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(from);
  const auto want = static_cast<unsigned char>(c);
  // One byte at a time up to a 16-byte boundary, then whole aligned blocks
  // while 16 bytes are left, then the rest: no byte past n is read.
  for (; n && (reinterpret_cast<std::uintptr_t>(p) & 15) != 0; ++p, --n) {
    if (*p == want) return const_cast<unsigned char*>(p);
  }
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(want));
  for (; n >= 16; p += 16, n -= 16) {
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))
      return const_cast<unsigned char*>(p + __builtin_ctz(static_cast<unsigned>(hits)));
  }
  for (; n; ++p, --n) {
    if (*p == want) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}
