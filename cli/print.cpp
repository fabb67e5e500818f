#include "cli/print.h"

#include <cstdint>
#include <cstdio>

#include "messages/messages.h"
#include "textops/codepage.h"

namespace cli::detail {

using textops::Text;

std::string json_string(std::string_view cp936) {
  const std::string utf8 = textops::cp936_to_utf8_for_display(cp936);
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    if (c >= 0xF0) {
      code = c & 0x07, length = 4;
    } else if (c >= 0xE0) {
      code = c & 0x0F, length = 3;
    } else if (c >= 0xC0) {
      code = c & 0x1F, length = 2;
    }
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += length;
    char escape[16];
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else if (code < 0x10000) {
      std::snprintf(escape, sizeof(escape), "\\u%04x", code);
      out += escape;
    } else {
      code -= 0x10000;
      std::snprintf(escape, sizeof(escape), "\\u%04x\\u%04x", 0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF));
      out += escape;
    }
  }
  return out + "\"";
}

std::string json_failure(int status, std::string_view message) {
  return "{\"status\":" + std::to_string(status) + ",\"error\":" + json_string(message) + "}";
}

namespace {

const char* state_of(const hostcfg::ListedMarket& market) {
  return market.in_use ? "in use" : (market.hidden ? "hidden" : "trimmed");
}

std::string changes_json(int status, bool dry_run, const std::string& changes) {
  return "{\"status\":" + std::to_string(status) + ",\"dry_run\":" + (dry_run ? "true" : "false") + ",\"changes\":[" +
         changes + "]}";
}

}  // namespace

Text listed_line(const hostcfg::ListedMarket& market) {
  const Text bytes = market.data_bytes ? messages::count_with_separators(*market.data_bytes) + " bytes" : Text("-");
  return textops::text_join({market.code, "\t", state_of(market), "\t", market.name, "\t", bytes});
}

std::string listed_json(const hostcfg::ListedMarket& market) {
  return "{\"code\":" + json_string(market.code) + ",\"name\":" + json_string(market.name) + ",\"state\":\"" +
         state_of(market) + "\",\"hidden\":" + (market.hidden ? "true" : "false") +
         ",\"data_bytes\":" + (market.data_bytes ? std::to_string(*market.data_bytes) : std::string("null")) + "}";
}

std::vector<Text> outcome_lines(const hostcfg::MoveOutcome& outcome, bool dry_run) {
  std::vector<Text> lines;
  for (const hostcfg::Move& move : outcome.moves)
    lines.push_back(messages::cli::moved(dry_run, move.trim, move.code, move.name));
  for (const hostcfg::DataPurge& purge : outcome.purges) lines.push_back(messages::cli::purged(purge));
  if (lines.empty()) lines.push_back(messages::cli::nothing_to_do());
  return lines;
}

std::string outcome_json(const hostcfg::MoveOutcome& outcome, bool dry_run, int status) {
  std::string changes;
  auto add = [&](const std::string& change) { changes += (changes.empty() ? "" : ",") + change; };
  for (const hostcfg::Move& move : outcome.moves) {
    add(std::string("{\"action\":\"") + (move.trim ? "trim" : "restore") + "\",\"code\":" + json_string(move.code) +
        ",\"name\":" + json_string(move.name) + "}");
  }
  for (const hostcfg::DataPurge& purge : outcome.purges) {
    std::string change = "{\"action\":\"purge\",\"code\":" + json_string(purge.code);
    if (const auto& removal = purge.removal) {
      change += ",\"removed\":" + std::to_string(removal->removed) + ",\"left\":" + std::to_string(removal->left);
      if (removal->left) change += ",\"first_left\":" + json_string(removal->first_left);
    }
    add(change + "}");
  }
  return changes_json(status, dry_run, changes);
}

Text im_line(bool changed, bool off, bool dry_run) {
  return changed ? messages::cli::im_set(dry_run, off) : messages::cli::nothing_to_do();
}

std::string im_json(bool changed, bool off, bool dry_run, int status) {
  return changes_json(status, dry_run,
                      changed ? std::string("{\"action\":\"im\",\"state\":\"") + (off ? "on" : "off") + "\"}" : "");
}

}  // namespace cli::detail
