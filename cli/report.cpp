/*
 * Gathers what one command has to tell and turns it into output. Text lines and messages go to the
 * console as they are reported, while JSON fragments pile up, already encoded, until finish()
 * joins them into one object. Text values pass through json_utf8(), which decodes UTF-8 and
 * escapes it to plain ASCII; code page 936 text is converted to UTF-8 first. finish() belongs
 * last, since what is added after it is not printed.
 */
#include "cli/report.h"

#include <utility>

#include <cstdint>
#include <cstdio>

#include "app/version.h"
#include "platform/files.h"
#include "textops/codepage.h"

namespace cli::detail {
namespace {

void escape(std::uint32_t code, std::string& out) {
  char buffer[16];
  if (code == '"' || code == '\\') {
    out += '\\';
    out += static_cast<char>(code);
  } else if (code >= 0x20 && code < 0x7F) {
    out += static_cast<char>(code);
  } else if (code < 0x10000) {
    std::snprintf(buffer, sizeof(buffer), "\\u%04x", code);
    out += buffer;
  } else {
    // Beyond the 16-bit range JSON needs a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
    // give D83D and whose lower ten bits give DE00.
    code -= 0x10000;
    std::snprintf(buffer, sizeof(buffer), "\\u%04x\\u%04x", 0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF));
    out += buffer;
  }
}

// The code point of the UTF-8 character at `at` and its length, or nullopt
// for a byte that begins none (a stray continuation, a cut or overlong
// sequence, a surrogate).
std::optional<std::pair<std::uint32_t, std::size_t>> decode(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) return std::pair{std::uint32_t{c}, std::size_t{1}};
  std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  // The length is held against the end of the text first, so the loop below cannot read past it.
  if (length == 0 || at + length > s.size()) return std::nullopt;
  // Keeps the payload bits of the lead byte: E4 B8 AD starts as 4, then grows to 0x138 and 0x4E2D.
  std::uint32_t code = c & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return std::pair{code, length};
}

// The items are JSON already and are joined unescaped.
std::string array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& item : items) out += (out.size() > 1 ? "," : "") + item;
  return out + "]";
}

// The message without the "error: " the text output begins it with: the
// JSON says what it is by where it stands.
std::string issue(std::string_view code, std::string_view message) {
  if (message.starts_with("error: ")) message.remove_prefix(7);
  return "{\"code\":" + json_string(code) + ",\"message\":" + json_string(message) + "}";
}

}  // namespace

std::string json_utf8(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto decoded = decode(utf8, i);
    escape(decoded ? decoded->first : 0xFFFD, out);
    i += decoded ? decoded->second : 1;
  }
  return out + "\"";
}

std::string json_string(std::string_view cp936) { return json_utf8(textops::cp936_to_utf8_for_display(cp936)); }

std::string json_path(std::string_view host_path) { return json_string(platform::display_path(host_path)); }

void Report::line(std::string_view cp936) {
  if (!a_.json) console_.out(cp936);
}

void Report::warn(std::string_view code, std::string_view message, bool tell) {
  if (tell) console_.err(textops::text_join({"warning: ", message}));
  warnings_.push_back(issue(code, message));
}

void Report::error(std::string_view code, std::string_view message, bool tell) {
  if (tell) console_.err(message);
  errors_.push_back(issue(code, message));
}

int Report::fail(int status, std::string_view code, std::string_view message) {
  error(code, message);
  return finish(status, false);
}

int Report::finish(int status, bool changed) {
  // Runs before the lists are read and before the text-mode return, because the work may still add
  // a warning. The exchange empties the member first, so a second finish() does not run it again.
  if (pending_) std::exchange(pending_, nullptr)();
  if (!a_.json) return status;
  std::string out = "{\"schema\":" + json_string(kJsonSchema) + ",\"program\":\"tarnwick " TARNWICK_VERSION "\"" +
                    ",\"command\":" + (a_.command.empty() ? std::string("null") : json_utf8(a_.command)) +
                    ",\"folder\":" + folder_ + ",\"status\":" + std::to_string(status) +
                    ",\"dry_run\":" + (a_.dry_run || a_.check ? "true" : "false") +
                    ",\"check\":" + (a_.check ? "true" : "false") + ",\"changed\":" + (changed ? "true" : "false") +
                    ",\"changes\":" + array(changes_) + ",\"markets\":" + array(markets_) +
                    ",\"im\":" + (im_ ? (*im_ ? "\"on\"" : "\"off\"") : "null");
  // Names go in unescaped, so they must be plain JSON key text, and values must be complete JSON.
  for (const auto& [name, value] : members_) out.append(",\"").append(name).append("\":").append(value);
  out += ",\"warnings\":" + array(warnings_) + ",\"errors\":" + array(errors_) + "}";
  console_.out(out);
  return status;
}

}  // namespace cli::detail
