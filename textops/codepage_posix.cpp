// Code page 936 conversions for POSIX systems, through iconv's "CP936" table
// (the Windows table: 0x80 is the euro sign, unlike GB18030).
#include <iconv.h>

#include <cerrno>

#include "textops/codepage.h"

namespace textops {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

std::optional<std::string> convert(Converter& cd, std::string_view in) {
  if (in.empty()) return std::string{};
  if (!cd.valid()) return std::nullopt;
  // Back to the initial state: an earlier call may have failed halfway.
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  // Four output bytes per input byte covers both directions (a UTF-8
  // character of up to four bytes from one or two input bytes, or two bytes of
  // code page 936 from at least one byte of UTF-8).
  std::string out(in.size() * 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  if (iconv(cd.get(), &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return std::nullopt;
  // A stateless table leaves nothing to flush, but a final call makes sure an
  // incomplete trailing sequence was not silently held back.
  if (src_left != 0 || iconv(cd.get(), nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1))
    return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

// One converter per direction and thread, opened on first use: every list
// row is converted for display, and opening a converter costs more than
// converting a row.
std::optional<std::string> cp936_to_utf8(std::string_view cp936) {
  thread_local Converter cd("UTF-8", "CP936");
  return convert(cd, cp936);
}

std::optional<std::string> utf8_to_cp936(std::string_view utf8) {
  thread_local Converter cd("CP936", "UTF-8");
  return convert(cd, utf8);
}

}  // namespace textops
