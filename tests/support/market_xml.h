// Small hand-written market documents in the host terminal's layout.
#pragma once

#include <string>
#include <string_view>

#include "textops/codepage.h"

namespace testing_support {

// Test sources are UTF-8; the host's files are code page 936.
inline std::string cp936(std::string_view utf8) { return textops::utf8_to_cp936(utf8).value(); }

// One market section: <section name="CODE"> with its display-name entry
// (`name` in UTF-8, written in code page 936).
inline std::string section(std::string_view code, std::string_view name) {
  return "<section name=\"" + std::string(code) + "\">\r\n  <entry name=\"name\" type=\"STRING\">" + cp936(name) +
         "</entry>\r\n</section>\r\n";
}

// A document whose first section holds the markets entry, followed by
// `sections` (the first section is the host's own, never a market).
inline std::string market_document(std::string_view markets, std::string_view sections) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config>\r\n"
         "<section name=\"general\">\r\n  <entry name=\"markets\" type=\"STRING\">" +
         std::string(markets) + "</entry>\r\n</section>\r\n" + std::string(sections) + "</config>\r\n";
}

// The list row of a market (`name` in UTF-8, the row in code page 936).
inline std::string item(std::string_view name, std::string_view code) {
  return cp936(name) + std::string(100, ' ') + std::string(code);
}

}  // namespace testing_support
