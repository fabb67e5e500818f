#include "cli/report.h"

#include <cstdio>

#include "app/version.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/codepage.h"

namespace cli::detail {
namespace {

// The message without the "error: " the text output begins it with: the
// JSON says what it is by where it stands.
Json issue(std::string_view code, std::string_view message) {
  if (message.starts_with(messages::cli::error_mark())) message.remove_prefix(messages::cli::error_mark().size());
  return Json{{"code", code}, {"message", json_text(message)}};
}

}  // namespace

Json json_text(std::string_view cp936) { return textops::cp936_to_utf8_for_display(cp936); }

Json json_path(std::string_view host_path) { return json_text(messages::shown(host_path)); }

textops::Text plain(std::string_view cp936, bool keep_tabs) {
  textops::Text out;
  out.reserve(cp936.size());
  const auto shown_as_is = [keep_tabs](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte != 0x7F) || (keep_tabs && c == '\t');
  };
  const auto escape = [&out](char c) {
    char escaped[5];
    std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
  };
  for (std::size_t i = 0; i < cp936.size(); ++i) {
    const char c = cp936[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      shown_as_is(c) ? void(out += c) : escape(c);
      continue;
    }
    // A first byte with no second byte after it, at the end or before a
    // control byte, is shown as its value: left as it is, it would take the
    // next byte of the line (the tab after a field, or an escape's
    // backslash) into one character with it on the screen.
    if (i + 1 == cp936.size() || !shown_as_is(cp936[i + 1]) || cp936[i + 1] == '\t') {
      escape(c);
      continue;
    }
    out += c;
    out += cp936[++i];
  }
  return out;
}

void Report::line(std::string_view cp936) {
  if (!a_.json) console_.out(plain(cp936, true));
}

void Report::warn(const hostcfg::Outcome& warning, bool tell) {
  if (warning.ok()) return;
  const textops::Text message = messages::message(warning, messages::Audience::command_line);
  if (tell) console_.err(plain(textops::text_join({messages::cli::warning_mark(), message})));
  warnings_.push_back(issue(messages::told(warning.code).code, message));
}

void Report::error(hostcfg::Code code, std::string_view message, bool tell) {
  if (tell) console_.err(plain(message));
  errors_.push_back(issue(messages::told(code).code, message));
}

int Report::fail(const hostcfg::Outcome& failure) {
  error(failure.code, messages::message(failure, messages::Audience::command_line));
  return finish(messages::told(failure.code).exit, false);
}

int Report::finish(int status, bool changed) {
  if (!a_.json) return status;
  Json out{{"schema", kJsonSchema},
           {"program", "tarnwick " TARNWICK_VERSION},
           {"command", a_.command.empty() ? Json(nullptr) : Json(a_.command)},
           {"folder", folder_},
           {"status", status},
           {"dry_run", a_.dry_run || a_.check},
           {"check", a_.check},
           {"changed", changed},
           {"changes", changes_},
           {"markets", markets_},
           {"im", im_ ? Json(*im_ ? "on" : "off") : Json(nullptr)}};
  for (auto& [name, value] : members_) out[name] = std::move(value);
  out["warnings"] = warnings_;
  out["errors"] = errors_;
  // Plain ASCII, whatever the console's code page: everything else escaped.
  console_.out(out.dump(-1, ' ', true, Json::error_handler_t::replace));
  return status;
}

}  // namespace cli::detail
