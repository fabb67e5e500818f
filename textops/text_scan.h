// The one scan behind text_find, text_replace and text_split, for code that
// needs a match offset without building a result (the configuration logic's
// whole-code scans), and for needles looked for many times.
#pragma once

#include <cstddef>
#include <string_view>

namespace textops {

// A needle (non-empty) made ready once for any number of scans: which of its
// bytes a scan looks for first. The bytes must outlive it.
class Needle {
 public:
  Needle(std::string_view bytes, bool ignore_case);

  [[nodiscard]] std::string_view bytes() const { return bytes_; }
  [[nodiscard]] bool ignore_case() const { return ignore_case_; }

  // The 0-based offset of the first occurrence of the needle at a character
  // start at or after `from`, where `from` is itself taken as a character
  // start; npos when there is none (or the needle is empty).
  [[nodiscard]] std::size_t find_in(std::string_view text, std::size_t from) const;

  // A byte of the needle as a scan looks for it: a byte of the text with the
  // bits of `fold` set is `want`.
  struct Probe {
    std::size_t offset = 0;
    unsigned char fold = 0, want = 0;
    [[nodiscard]] bool matches(unsigned char byte) const { return (byte | fold) == want; }
  };

 private:
  std::string_view bytes_;
  bool ignore_case_;
  Probe rarest_, next_;  // the needle's least frequent byte and the next
  bool paired_ = false;  // the rarest is too common to look for alone
};

// Needle(needle, ignore_case).find_in(text, from).
[[nodiscard]] std::size_t find_at_char_start(std::string_view text, std::string_view needle, std::size_t from,
                                             bool ignore_case);

// text_between_view with needles made ready (both non-empty, both ignoring
// letter case as text_between does).
[[nodiscard]] std::string_view between_view(std::string_view text, const Needle& left, const Needle& right);

// Calls `visit` with each piece text_split_views gives for `delimiter`
// (non-empty), in order, without collecting them; `visit` returns whether to
// go on.
template <typename Visit>
void for_each_split_view(std::string_view text, std::string_view delimiter, Visit visit) {
  if (text.empty()) return;
  const Needle needle(delimiter, false);
  std::size_t piece_start = 0;
  while (true) {
    const std::size_t q = needle.find_in(text, piece_start);
    if (q == std::string_view::npos) break;
    if (!visit(text.substr(piece_start, q - piece_start))) return;
    piece_start = q + delimiter.size();
  }
  if (piece_start < text.size()) visit(text.substr(piece_start));
}

}  // namespace textops
