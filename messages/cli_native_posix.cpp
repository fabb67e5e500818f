// The command line on Linux: the language from the locale's variables, and the
// current folder as the terminal's (an installed tarnwick lies in /usr/bin).
// The literals are code page 936 bytes, each followed by its Chinese, and
// each keeps its line whatever its length.
// clang-format off
#include <cstdlib>

#include "messages/cli_native.h"

namespace messages::cli_native {

bool users_language_is_chinese() {
  // The variables in the order the C library heeds them for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string_view(value).starts_with("zh");
  }
  return false;
}

std::string_view help_folder(bool chinese) {
  if (chinese)
    return "\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xCA\xC7 --folder \xB8\xF8\xB3\xF6\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBB\xC3\xBB\xD3\xD0\xB8\xF8\xB3\xF6\xCA\xB1\xA3\xAC\xCA\xC7\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\ncfg/system/simpleconfig/Market.xml\xA3\xBB\xB0\xD1 tarnwick \xB8\xB4\xD6\xC6\xB5\xBD\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xD4\xCB\xD0\xD0\xCA\xB1\xA3\xAC\xCF\xC8\xD3\xC3\xCB\xFC\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA9\xA1\xA3\n" /* 终端文件夹是 --folder 给出的文件夹；没有给出时，是当前文件夹（如果其中有\ncfg/system/simpleconfig/Market.xml；把 tarnwick 复制到终端文件夹中运行时，先用它所在的文件夹）。\n */;
  return "The terminal's folder is the one --folder names; else the current folder when it holds\n"
         "cfg/system/simpleconfig/Market.xml (a copy of tarnwick placed in a terminal's folder takes that folder first).\n";
}

}  // namespace messages::cli_native
