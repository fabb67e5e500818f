# Makes a user guide for the release: one language's part of README.md, as a
# plain-text file that Windows Notepad shows right (UTF-8 with a byte order
# mark, CR LF line ends).
# Usage: cmake -DREADME=README.md -DLANG=zh -DOUT=guide.txt -P make-guide.cmake
file(READ "${README}" text)
string(FIND "${text}" "<!-- guide:${LANG} -->" begin)
string(FIND "${text}" "<!-- /guide:${LANG} -->" end)
if(begin EQUAL -1 OR end EQUAL -1)
  message(FATAL_ERROR "README has no guide:${LANG} part")
endif()
string(LENGTH "<!-- guide:${LANG} -->\n" marker)
math(EXPR begin "${begin} + ${marker}")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${text}" ${begin} ${length} guide)
string(REPLACE "\r\n" "\n" guide "${guide}")
string(REPLACE "\n" "\r\n" guide "${guide}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUT}" "${bom}${guide}")
