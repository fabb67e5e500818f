// Memory running out is never an abort: while reading a document, planning or
// carrying out a move, in the window and on the command line, it is told as
// the document being too large for the memory available, and the document on
// disk stays whole. This program replaces operator new to run out on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/main_window.h"
#include "cli/cli.h"
#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "support/fake_host.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace {

// While limited, allocations draw on a budget of bytes, which a failed one
// does not use up; what is freed is not given back.
std::atomic<bool> limited{false};
std::atomic<std::size_t> budget{0};

void* allocate(std::size_t size) {
  if (limited.load(std::memory_order_relaxed)) {
    std::size_t left = budget.load(std::memory_order_relaxed);
    do {
      if (size > left) throw std::bad_alloc();
    } while (!budget.compare_exchange_weak(left, left - size, std::memory_order_relaxed));
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using testing_support::market_document;
using testing_support::read_bytes;
using testing_support::section;
namespace fs = std::filesystem;

// Allocations fail once `bytes` have been allocated, for as long as it lives.
class MemoryLimit {
 public:
  explicit MemoryLimit(std::size_t bytes) {
    budget = bytes;
    limited = true;
  }
  ~MemoryLimit() { limited = false; }
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;
};

class Lines : public cli::Console {
 public:
  void out(std::string_view line) override { out_.emplace_back(line); }
  void err(std::string_view line) override { err_.emplace_back(line); }
  std::vector<std::string> out_, err_;
};

// A document of about 1 MB: 10,000 markets, half of them in use.
class OutOfMemoryTest : public testing_support::HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    std::string markets, sections;
    for (int i = 0; i < 10000; ++i) {
      const std::string code = "M" + std::to_string(i);
      if (i % 2 == 0) markets += (markets.empty() ? "" : " ") + code;
      sections += section(code, "市场") + std::string(60, ' ');
    }
    document_ = market_document(markets, sections);
    put_market_document(document_);
    put_data_folder("M1");
  }
  std::string document_;
};

TEST_F(OutOfMemoryTest, ALoadThatRunsOutIsTooLargeAndLeavesNothing) {
  hostcfg::MarketConfig config{hostcfg::HostFolder(host_root_)};
  ASSERT_TRUE(std::holds_alternative<hostcfg::MarketRows>(config.load_markets()));
  hostcfg::LoadOutcome outcome;
  {
    MemoryLimit limit(document_.size() / 2);
    outcome = config.load_markets();
  }
  ASSERT_TRUE(std::holds_alternative<hostcfg::Outcome>(outcome));
  EXPECT_EQ(std::get<hostcfg::Outcome>(outcome).code, hostcfg::Code::no_memory);
  EXPECT_EQ(std::get<hostcfg::Outcome>(outcome).reason, std::make_error_code(std::errc::not_enough_memory));
  EXPECT_FALSE(config.usable());
  EXPECT_EQ(config.markets_list().text(), "");
  EXPECT_TRUE(std::holds_alternative<hostcfg::MarketRows>(config.load_markets())) << "with memory again, it loads";
}

// Wherever memory runs out, from the first allocation to the last, the load
// is whole or too large, and a move is made whole or not at all.
TEST_F(OutOfMemoryTest, RunningOutAnywhereIsToldAndTheDocumentStaysWhole) {
  int unloaded = 0, unwritten = 0, written = 0;
  for (std::size_t bytes = 0; bytes < 3 * document_.size(); bytes += document_.size() / 24 + 1) {
    SCOPED_TRACE(bytes);
    put_market_document(document_);
    hostcfg::MarketConfig config{hostcfg::HostFolder(host_root_)};
    const hostcfg::MoveRequest request{hostcfg::MoveRequest::Kind::trim, {"M0", "M1"}, true};
    hostcfg::MoveOutcome outcome;
    bool loaded = false;
    {
      MemoryLimit limit(bytes);
      loaded = std::holds_alternative<hostcfg::MarketRows>(config.load_markets());
      if (loaded) {
        outcome = hostcfg::plan_moves(config, request);
        hostcfg::carry_out_moves(config, outcome);
      }
    }
    const std::string on_disk = read_bytes(market_path());
    const bool stored = loaded && outcome.store && outcome.store->written;
    ++(!loaded ? unloaded : stored ? written : unwritten);
    if (!stored) {
      EXPECT_EQ(on_disk, document_);
      if (loaded) {
        const hostcfg::Outcome& why = outcome.store ? outcome.store->failure : outcome.refusal;
        EXPECT_EQ(why.code, hostcfg::Code::no_memory);
      }
      EXPECT_TRUE(outcome.purges.empty());
    } else {
      EXPECT_EQ(on_disk.size(), document_.size() - 3);  // "M0 " taken out
      EXPECT_EQ(on_disk, config.document_bytes());
    }
  }
  // Memory ran out in each part: the read, the move, and not at all.
  EXPECT_GT(unloaded, 0);
  EXPECT_GT(unwritten, 0);
  EXPECT_GT(written, 0);
}

TEST_F(OutOfMemoryTest, TheCommandLineSaysSoAndExitsThree) {
  cli::Arguments arguments;
  arguments.command = "trim";
  arguments.operands = {"M0"};
  arguments.purge = true;
  arguments.folder = root_.string();
  Lines console;
  int status = 0;
  {
    MemoryLimit limit(document_.size() / 2);
    status = cli::run(arguments, console);
  }
  EXPECT_EQ(status, cli::kUnusable);
  ASSERT_EQ(console.err_.size(), 1u);
  EXPECT_EQ(console.err_[0],
            messages::cli::unusable(hostcfg::failure(hostcfg::Code::no_memory,
                                                     std::make_error_code(std::errc::not_enough_memory), host_root_),
                                    platform::display_path(host_root_)));
  EXPECT_EQ(read_bytes(market_path()), document_);
  EXPECT_TRUE(fs::exists(data_path("M1/day/1.dat")));
}

TEST_F(OutOfMemoryTest, TheWindowShowsTheFailureCaptionAndSaysWhy) {
  testing_support::FakeHost host;
  app::MainWindow window(host, host_root_);
  {
    MemoryLimit limit(document_.size() / 2);
    window.fill_main_window();
  }
  EXPECT_EQ(host.caption, messages::failure_caption());
  EXPECT_EQ(window.lists().count(app::kInUseList), 0);
  host.run_posted();
  EXPECT_EQ(host.questions,
            std::vector<std::string>{messages::folder_unusable(
                platform::display_path(host_root_),
                hostcfg::failure(hostcfg::Code::no_memory, std::make_error_code(std::errc::not_enough_memory)))});
}

}  // namespace
