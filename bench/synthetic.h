// The documents the benchmarks run on, in code page 936: ASCII markup with a
// Chinese display name per market, about 500 bytes a section, and a markets
// entry naming every `in_use_every`-th market. The fair floors show the same
// rows, made here the same way.
#pragma once

#include <string>
#include <vector>

namespace bench {

inline const std::string kName = "\xC9\xCF\xBA\xA3\xD6\xA4\xC8\xAF\xBD\xBB\xD2\xD7\xCB\xF9";  // 上海证券交易所

inline std::string code_of(int i) { return "M" + std::to_string(i); }

inline std::string synthetic_document(int sections, int in_use_every) {
  std::string markets;
  for (int i = 0; i < sections; i += in_use_every) markets += (markets.empty() ? "" : " ") + code_of(i);
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<simpleconfig>\r\n<section name=\"system\">\r\n\t<entry "
      "name=\"markets\" type=\"STRING\">";
  doc += markets + "</entry>\r\n</section>\r\n";
  doc.reserve(static_cast<std::size_t>(sections) * 520);
  for (int i = 0; i < sections; ++i) {
    const std::string code = code_of(i);
    doc += "<section name=\"" + code + "\">\r\n\t<entry name=\"name\" type=\"STRING\">" + kName + code;
    doc += "</entry>\r\n\t<entry name=\"timezone\" type=\"INT\">8</entry>\r\n";
    doc += "\t<entry name=\"open\" type=\"STRING\">09:30-11:30,13:00-15:00</entry>\r\n";
    doc +=
        "\t<entry name=\"server\" type=\"STRING\">quote" + std::to_string(i % 7) + ".example.invalid:12345</entry>\r\n";
    doc += "\t<entry name=\"flags\" type=\"INT\">1024</entry>\r\n";
    doc += "\t<entry name=\"comment\" type=\"STRING\">" + std::string(190, 'x') + "</entry>\r\n</section>\r\n";
  }
  return doc + "</simpleconfig>\r\n";
}

// The rows the program shows for synthetic_document(sections, in_use_every):
// code page 936, the markets in use first.
inline std::vector<std::string> synthetic_rows(int sections, int in_use_every, bool in_use) {
  std::vector<std::string> rows;
  for (int i = 0; i < sections; ++i) {
    if ((i % in_use_every == 0) == in_use) rows.push_back(kName + code_of(i) + std::string(100, ' ') + code_of(i));
  }
  return rows;
}

}  // namespace bench
