// Holds the byte-text operations against the plain model on arbitrary bytes,
// needles, start positions, counts and maxima; any difference aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/input.h"
#include "fuzz/reference_text.h"
#include "hostcfg/markets_list.h"
#include "textops/text.h"

namespace {

// The number is read even when the flag turns it down, so both cases make the same calls on the
// input.
std::optional<int> maybe(fuzzing::Input& in) {
  const bool given = in.flag();
  const int value = in.number();
  return given ? std::optional<int>(value) : std::nullopt;
}

[[noreturn]] void differ(const char* operation) {
  std::fprintf(stderr, "%s differs from the model\n", operation);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Input in(data, size);
  const std::string needle = in.text(6);
  const std::string other = in.text(6);
  const auto start = maybe(in);
  const auto count = maybe(in);
  const bool flag = in.flag();
  // Declarators are evaluated left to right, so a gets the first number; as two arguments of one
  // call their order would be unspecified.
  const int a = in.number(), b = in.number();
  const std::string bytes = in.rest();
  const std::string text = textops::bytes_to_text(bytes);
  // The text ends before the first zero byte; without one, find gives npos and substr keeps
  // everything.
  if (text != bytes.substr(0, bytes.find('\0'))) differ("bytes_to_text");

  // The same flag has opposite senses below: true ignores case in text_find but respects it in
  // text_replace.
  if (textops::text_find(text, needle, start, flag) != reference::find(text, needle, start, flag)) differ("text_find");
  if (textops::text_replace(text, needle, other, start, count, flag) !=
      reference::replace(text, needle, other, start, count, flag))
    differ("text_replace");
  // Spelling out the model's arguments pins the real defaults: an empty replacement, no start, no
  // count, case ignored.
  if (textops::text_replace(text, needle) != reference::replace(text, needle, "", std::nullopt, std::nullopt, false))
    differ("text_replace with defaults");
  if (textops::text_split(text, needle, count) != reference::split(text, needle, count)) differ("text_split");
  if (textops::text_split(text) != reference::split(text, ",", std::nullopt)) differ("text_split with defaults");
  if (textops::text_between(text, needle, other) != reference::between(text, needle, other)) differ("text_between");
  if (textops::text_mid(text, a, b) != reference::mid(text, a, b)) differ("text_mid");
  // No model here: two real ways of looking up a code in a list are held against each other.
  if (hostcfg::WholeCodes(text).contains(needle) != hostcfg::MarketsList(text).contains(needle)) differ("WholeCodes");
  return 0;
}
