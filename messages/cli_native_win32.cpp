// The command line on Windows: the language of the user's interface, and the
// program's own folder as the terminal's first.
// The literals are code page 936 bytes, each followed by its Chinese, and
// each keeps its line whatever its length.
// clang-format off
#include <windows.h>

#include "messages/cli_native.h"

namespace messages::cli_native {

bool users_language_is_chinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

std::string_view help_folder(bool chinese) {
  if (chinese)
    return "\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xCA\xC7 --folder \xB8\xF8\xB3\xF6\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBB\xC3\xBB\xD3\xD0\xB8\xF8\xB3\xF6\xCA\xB1\xA3\xAC\xCA\xC7\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\ncfg\\system\\simpleconfig\\Market.xml\xA3\xA9\xA3\xAC\xB7\xF1\xD4\xF2\xCA\xC7\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\xA3\xA9\xA1\xA3\n" /* 终端文件夹是 --folder 给出的文件夹；没有给出时，是本程序所在的文件夹（如果其中有\ncfg\system\simpleconfig\Market.xml），否则是当前文件夹（如果其中有）。\n */;
  return "The terminal's folder is the one --folder names; else the program's own folder when it holds\n"
         "cfg\\system\\simpleconfig\\Market.xml; else the current folder when that holds it.\n";
}

}  // namespace messages::cli_native
