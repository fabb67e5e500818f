// An in-memory front end: the check boxes, the caption and the services of a
// window, so the window logic runs without a toolkit. Work posted from the
// purge worker waits in a queue until the test runs it, as an event loop would.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window_host.h"

namespace testing_support {

class FakeHost : public app::WindowHost {
 public:
  bool is_checked(app::CheckBox box) override { return checked[index(box)]; }
  void set_checked(app::CheckBox box, bool state) override {
    checked[index(box)] = state;
    unknown[index(box)] = false;
  }
  void show_unknown(app::CheckBox box) override {
    checked[index(box)] = false;
    unknown[index(box)] = true;
  }
  // A user's click on a box, as a front end reports it after the toggle.
  void click(app::CheckBox box) { set_checked(box, unknown[index(box)] || !checked[index(box)]); }
  void set_caption(std::string_view text) override {
    caption = text;
    captions.push_back(caption);
  }
  void set_busy(Busy state) override {
    busy = state != Busy::idle;
    busy_changes.push_back(state);
  }
  void repaint_lists() override {
    ++repaints;
    if (on_repaint) on_repaint();
  }
  void post(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    posted_.notify_all();
  }
  // Kept until the test lets the time pass (run_later).
  void post_after(std::chrono::milliseconds delay, std::function<void()> work) override {
    later.push_back({delay, std::move(work)});
  }
  // Runs what was posted to run later, as if its time had come; how many ran.
  int run_later() {
    auto due = std::exchange(later, {});
    for (auto& [delay, work] : due) work();
    return static_cast<int>(due.size());
  }
  void show_failure(std::string_view message) override { failures.emplace_back(message); }
  // Answered from `answers`, then with the reject button.
  bool ask(std::string_view message, std::string_view accept, std::string_view reject) override {
    questions.emplace_back(message);
    buttons.emplace_back(std::string(accept) + "|" + std::string(reject));
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Answered from `picks`, then cancelled.
  std::optional<std::string> pick_folder(std::string_view title, std::string_view choose, const std::string& start,
                                         const std::vector<std::string>& places) override {
    picker_titles.emplace_back(std::string(title) + "|" + std::string(choose));
    picker_starts.push_back(start);
    picker_places.push_back(places);
    if (picks.empty()) return std::nullopt;
    auto picked = picks.front();
    picks.pop_front();
    return picked;
  }
  void refresh_tooltip() override { ++tooltip_refreshes; }
  bool apply_theme() override {
    ++themes;
    return true;
  }
  void close_window() override { closed = true; }

  // Runs the work posted so far; how many ran.
  int run_posted() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      work.swap(queue_);
    }
    for (auto& run : work) run();
    return static_cast<int>(work.size());
  }
  // Runs posted work as it comes until `done` holds; false after a minute.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return false;
      }
      run_posted();
    }
    return true;
  }

  static std::size_t index(app::CheckBox box) { return box == app::kPurgeBox ? 0 : 1; }

  std::array<bool, 2> checked{true, true};
  std::array<bool, 2> unknown{false, false};  // shown partly checked
  std::string caption = "Tarnwick";
  std::vector<std::string> captions;
  bool busy = false;
  std::vector<Busy> busy_changes;
  int repaints = 0;
  std::function<void()> on_repaint;
  std::vector<std::string> failures;
  std::vector<std::string> questions;
  std::vector<std::string> buttons;  // "accept|reject" of each question
  std::deque<bool> answers;
  std::vector<std::string> picker_titles;  // "title|choose" of each pick
  std::vector<std::string> picker_starts;
  std::vector<std::vector<std::string>> picker_places;
  std::deque<std::optional<std::string>> picks;
  int tooltip_refreshes = 0;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
  int themes = 0;
  bool closed = false;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace testing_support
