// The documents the benchmarks run on, in code page 936: ASCII markup with a
// Chinese display name per market, about 570 bytes a section, and a markets
// entry naming every `in_use_every`-th market, standing in the terminal's own
// first section, in the middle section or in the last. The three give the
// same rows. The fair floors show the same rows, made here the same way.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline const std::string kName = "\xC9\xCF\xBA\xA3\xD6\xA4\xC8\xAF\xBD\xBB\xD2\xD7\xCB\xF9";  // 上海证券交易所

inline std::string code_of(int i) { return "M" + std::to_string(i); }

enum class EntryAt { start, middle, end };

// Hands the document to `put` a section at a time: a document of a gigabyte
// is never whole in the memory of the program that makes it.
template <typename Put>
void synthetic_document_to(int sections, int in_use_every, EntryAt at, Put put) {
  std::string entry = "\t<entry name=\"markets\" type=\"STRING\">";
  for (int i = 0; i < sections; i += in_use_every) {
    if (i > 0) entry += ' ';
    entry += code_of(i);
  }
  entry += "</entry>\r\n";
  const int entry_in = at == EntryAt::start ? -1 : at == EntryAt::middle ? sections / 2 : sections - 1;
  put("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<simpleconfig>\r\n<section name=\"system\">\r\n");
  put(entry_in < 0 ? entry : std::string("\t<entry name=\"version\" type=\"STRING\">1</entry>\r\n"));
  put("</section>\r\n");
  std::string section;
  for (int i = 0; i < sections; ++i) {
    const std::string code = code_of(i);
    section = "<section name=\"";
    section += code;
    section += "\">\r\n\t<entry name=\"name\" type=\"STRING\">";
    section += kName;
    section += code;
    section += "</entry>\r\n\t<entry name=\"timezone\" type=\"INT\">8</entry>\r\n";
    section += "\t<entry name=\"open\" type=\"STRING\">09:30-11:30,13:00-15:00</entry>\r\n";
    section +=
        "\t<entry name=\"server\" type=\"STRING\">quote" + std::to_string(i % 7) + ".example.invalid:12345</entry>\r\n";
    section += "\t<entry name=\"flags\" type=\"INT\">1024</entry>\r\n";
    section += "\t<entry name=\"comment\" type=\"STRING\">" + std::string(190, 'x') + "</entry>\r\n";
    if (i == entry_in) section += entry;
    section += "</section>\r\n";
    put(section);
  }
  put("</simpleconfig>\r\n");
}

inline std::string synthetic_document(int sections, int in_use_every, EntryAt at = EntryAt::start) {
  std::string doc;
  doc.reserve(static_cast<std::size_t>(sections) * 580 + static_cast<std::size_t>(sections / in_use_every) * 9);
  synthetic_document_to(sections, in_use_every, at, [&](const std::string& piece) { doc += piece; });
  return doc;
}

// Writes the document to `file`; its size, or 0 when it could not be written.
inline std::size_t write_synthetic_document(const std::string& file, int sections, int in_use_every, EntryAt at) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return 0;
  std::size_t size = 0;
  bool ok = true;
  synthetic_document_to(sections, in_use_every, at, [&](const std::string& piece) {
    ok = ok && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    size += piece.size();
  });
  return std::fclose(out) == 0 && ok ? size : 0;
}

// How many sections make a document of about `bytes`.
inline int sections_for(std::size_t bytes) { return static_cast<int>(bytes / 582); }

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
