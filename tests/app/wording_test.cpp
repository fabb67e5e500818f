// What the window's texts say on this platform: paths in its own form, advice
// about rights and read-only files that fits it, sizes as people read them.
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include "messages/messages.h"
#include "messages/told.h"
#include "support/market_xml.h"

namespace messages {
namespace {

using testing_support::cp936;

#ifdef _WIN32
constexpr bool kWindows = true;
// ERROR_ACCESS_DENIED, ERROR_FILE_READ_ONLY
const std::error_code kDenied(5, std::system_category());
const std::error_code kReadOnly(6009, std::system_category());
// ERROR_SHARING_VIOLATION, ERROR_DISK_FULL
const std::error_code kHeld(32, std::system_category());
const std::error_code kFull(112, std::system_category());
#else
constexpr bool kWindows = false;
const std::error_code kDenied(EACCES, std::generic_category());
const std::error_code kReadOnly(EROFS, std::generic_category());
const std::error_code kHeld(EBUSY, std::generic_category());
const std::error_code kFull(ENOSPC, std::generic_category());
#endif

bool has(std::string_view text, std::string_view utf8) { return text.find(cp936(utf8)) != std::string_view::npos; }

TEST(Wording, SizesReadAsPeopleReadThem) {
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 字节"},
      {1023, "1023 字节"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1024 * 1024 - 51, "1.0 MB"},  // 1023.95 KB rounds up into the next unit
      {1024 * 1024 - 103, "1023.9 KB"},
      {3ull << 30, "3.0 GB"},
      {(3ull << 30) + (1ull << 30) / 20 + 1, "3.1 GB"},  // 3.05 rounds half up
      {5ull << 40, "5.0 TB"},
      {std::numeric_limits<std::uint64_t>::max(), "16.0 EB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(size_for_people(c.bytes), cp936(c.shown));
  }
}

TEST(Wording, TheTooltipSaysTheSizeOrWhyThereIsNone) {
  EXPECT_EQ(data_size(platform::TreeSize{3ull << 30, 12345, 40}), cp936("本地数据 3.0 GB，12,345 个文件"));
  // Measured in part: a floor, and how much could not be read.
  EXPECT_EQ(data_size(platform::TreeSize{3072, 4, 2, 1}), cp936("本地数据至少 3.0 KB；有 1 个文件夹无法读取"));
  EXPECT_EQ(data_size(platform::TreeSize{0, 0, 0, 1200}), cp936("本地数据至少 0 字节；有 1,200 个文件夹无法读取"));
  EXPECT_EQ(data_size(std::make_error_code(std::errc::no_such_file_or_directory)), cp936("没有本地数据"));
  EXPECT_TRUE(has(data_size(kDenied), "权限"));
  EXPECT_TRUE(has(data_size(std::make_error_code(std::errc::not_a_directory)), "不是文件夹"));
}

// Paths in the platform's own form, a 0x5C that is the second byte of a
// double-byte character kept as it is.
TEST(Wording, PathsAreWrittenAsThePlatformWritesThem) {
  const std::string slash = kWindows ? "\\" : "/";
  EXPECT_EQ(purge_caption("SH", 12000, 20000, false),
            cp936("Tarnwick - 正在清理 DATA") + slash + cp936("SH：已删除 12,000 / 20,000 项"));
  // Past the total (the folder grew meanwhile), and with no total: the count alone.
  EXPECT_EQ(purge_caption("SH", 20001, 20000, false),
            cp936("Tarnwick - 正在清理 DATA") + slash + cp936("SH：已删除 20,001 项"));
  EXPECT_EQ(purge_caption("SH", 5, std::nullopt, true),
            cp936("Tarnwick - 正在清理 DATA") + slash + cp936("SH，完成后关闭窗口：已删除 5 项"));
  platform::RemoveOutcome all;
  all.removed = 4;
  all.bytes = 3ull << 30;
  EXPECT_EQ(purged_caption("SH", all), cp936("Tarnwick - 已清理 DATA") + slash + cp936("SH，释放 3.0 GB"));
  platform::RemoveOutcome part = all;
  part.left = 1;
  EXPECT_EQ(purged_caption("SH", part), cp936("Tarnwick - 已清理 DATA") + slash + cp936("SH 的一部分，释放 3.0 GB"));
  EXPECT_NE(purge_caption("\x81\x5C", 0, std::nullopt, false).find("DATA" + slash + "\x81\x5C"), std::string::npos);
  EXPECT_NE(choose_terminal_folder().find("simpleconfig" + slash + "Market.xml"), std::string::npos);
  EXPECT_NE(purge_refused_in_use("SH", "sh").find("DATA" + slash + "SH"), std::string::npos);
}

// What stayed of a purge is named from the terminal's folder, in the
// platform's form, with what was deleted and freed.
TEST(Wording, APurgeThatLeftEntriesSaysWhatItFreedAndWhatStayed) {
  const std::string host = kWindows ? "C:\\Term" : "\\tmp\\Term";
  platform::RemoveOutcome left;
  left.existed = true;
  left.removed = 12000;
  left.bytes = 3ull << 30;
  left.left = 3;
  left.first_left = host + "\\DATA\\SH\\day\\000001.day";
  left.first_reason = kDenied;
  const std::string told = purge_left("SH", left, host);
  const std::string slash = kWindows ? "\\" : "/";
  EXPECT_TRUE(has(told, "已删除 12,000 项、释放 3.0 GB"));
  EXPECT_TRUE(has(told, "有 3 项留了下来"));
  EXPECT_NE(told.find(" DATA" + slash + "SH" + slash + "day" + slash + "000001.day"), std::string::npos) << told;
  EXPECT_EQ(told.find("\\tmp"), std::string::npos);
  // Outside the folder (a link's target): the whole path, in the platform's form.
  left.first_left = kWindows ? "D:\\Other\\x.day" : "\\srv\\other\\x.day";
  EXPECT_NE(purge_left("SH", left, host).find(kWindows ? "D:\\Other\\x.day" : "/srv/other/x.day"), std::string::npos);
  // Nothing deleted: no word of a size freed.
  left.removed = 0;
  left.bytes = 0;
  EXPECT_FALSE(has(purge_left("SH", left, host), "释放"));
}

// Rights: run as administrator on Windows; the owner and the modes on Linux.
// A read-only file or medium: its attribute or the mount, never rights.
TEST(Wording, AdviceFitsThePlatform) {
  const std::string denied[] = {
      document_not_written("M", kDenied),
      script_not_written("S", kDenied),
      script_not_read("S", kDenied),
      folder_unusable("F", hostcfg::failure(hostcfg::Code::document_unreadable, kDenied)),
  };
  for (const std::string& text : denied) {
    SCOPED_TRACE(textops::cp936_to_utf8_for_display(text));
    EXPECT_EQ(has(text, "以管理员身份运行") || has(text, "管理员身份运行"), kWindows);
    EXPECT_EQ(has(text, "所有者"), !kWindows);
  }
  for (const std::string& text : {document_not_written("M", kReadOnly), script_not_written("S", kReadOnly)}) {
    SCOPED_TRACE(textops::cp936_to_utf8_for_display(text));
    EXPECT_TRUE(has(text, "只读"));
    EXPECT_FALSE(has(text, "权限"));
    EXPECT_EQ(has(text, "“只读”属性"), kWindows);
  }
}

// Every message the window shows about a file names the file the outcome is
// about, as the platform writes its paths, whatever the reason; the system's
// English words for a refusal never stand in for the advice.
TEST(Wording, MessagesAboutAFileNameIt) {
  using hostcfg::Code;
  const std::string root = kWindows ? "C:\\Term\\" : "\\home\\a\\Term\\";
  const std::string shown_root = kWindows ? "C:\\Term\\" : "/home/a/Term/";
  const std::string slash = kWindows ? "\\" : "/";
  const struct {
    const char* what;
    Code code;
    std::error_code reason;
    const char* file;  // under the terminal's folder, with "|" between its parts
    const char* says;
  } cases[] = {
      {"document denied", Code::not_written, kDenied, "cfg|system|simpleconfig|Market.xml", "没有写入这个文件的权限"},
      {"document read-only", Code::not_written, kReadOnly, "cfg|system|simpleconfig|Market.xml", "只读"},
      {"document held", Code::document_in_use, kHeld, "cfg|system|simpleconfig|Market.xml", "正被其他程序使用"},
      {"disk full", Code::not_written, kFull, "cfg|system|simpleconfig|Market.xml", "磁盘已满"},
      {"another copy writing", Code::busy, platform::file_errc::busy, "cfg|system|simpleconfig|Market.xml", "没有写入"},
      {"changed meanwhile", Code::changed_meanwhile, platform::file_errc::changed, "cfg|system|simpleconfig|Market.xml",
       "已被其他程序修改"},
      {"gone meanwhile", Code::changed_meanwhile, std::make_error_code(std::errc::no_such_file_or_directory),
       "cfg|system|simpleconfig|Market.xml", "已被删除"},
      {"no markets entry", Code::no_markets_entry, {}, "cfg|system|simpleconfig|Market.xml", "市场列表"},
      {"script denied", Code::script_not_written, kDenied, "cfg|system|dzh_main|dzhmain.ds", "没有写入这个文件的权限"},
      {"script read-only", Code::script_not_written, kReadOnly, "cfg|system|dzh_main|dzhmain.ds", "只读"},
      {"script unreadable", Code::im_unknown, kDenied, "cfg|system|dzh_main|dzhmain.ds", "没有读取这个文件的权限"},
      {"original copy", Code::original_not_kept, kFull, "cfg|system|simpleconfig|Market.xml.tarnwick-original",
       "磁盘已满"},
      {"script's original copy", Code::script_original_not_kept, kDenied,
       "cfg|system|dzh_main|dzhmain.ds.tarnwick-original", "没有写入这个文件的权限"},
      {"log", Code::record_not_written, kReadOnly, "cfg|system|simpleconfig|Market.xml.tarnwick-log", "只读"},
  };
  auto joined = [](std::string file, const std::string& by) {
    for (std::size_t at = file.find('|'); at != std::string::npos; at = file.find('|', at + by.size()))
      file.replace(at, 1, by);
    return file;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = message(hostcfg::failure(c.code, c.reason, root + joined(c.file, "\\")), Audience::window);
    SCOPED_TRACE(textops::cp936_to_utf8_for_display(text));
    EXPECT_NE(text.find(" " + shown_root + joined(c.file, slash)), std::string::npos);
    EXPECT_TRUE(has(text, c.says));
    EXPECT_EQ(text.find("ermission"), std::string::npos) << "the system's own words for a refusal";
  }
}

// A document that could not be read is told with its reason, and with the way
// to load it again; every folder message names the folder and the picker.
TEST(Wording, FolderMessagesNameTheFolderTheReasonAndTheWayOut) {
  using hostcfg::Code;
  const std::string folder = kWindows ? "C:\\Term" : "/home/a/Term";
  const struct {
    const char* what;
    Code code;
    std::error_code reason;
    const char* says;
  } cases[] = {
      {"missing", Code::no_document, std::make_error_code(std::errc::no_such_file_or_directory), "中没有市场配置文件"},
      {"empty", Code::document_empty, {}, "是空的"},
      {"incomplete", Code::document_incomplete, {}, "不完整"},
      {"held", Code::document_in_use, platform::file_errc::unsteady, "不断变化"},
      {"no permission", Code::document_unreadable, kDenied, "没有读取这个文件的权限"},
      {"too large", Code::document_too_large, platform::file_errc::too_large, "太大"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = folder_unusable(folder, hostcfg::failure(c.code, c.reason));
    EXPECT_NE(text.find(folder), std::string::npos);
    EXPECT_TRUE(has(text, c.says)) << textops::cp936_to_utf8_for_display(text);
    EXPECT_TRUE(has(text, "选择文件夹…"));
  }
  EXPECT_TRUE(has(folder_unusable(folder, hostcfg::failure(Code::document_in_use, platform::file_errc::unsteady)),
                  "按 F5 重新载入"));
  EXPECT_TRUE(has(folder_without_markets_entry(folder), "markets"));
  EXPECT_TRUE(has(folder_name_unspellable("C:\\<U+D55C>"), "936"));
  EXPECT_FALSE(has(folder_name_unspellable("C:\\<U+D55C>"), "没有市场配置文件"));
}

}  // namespace
}  // namespace messages
