// Tarnwick on Qt: the window, or the administrators' command line when the
// arguments name a command.
#include <dlfcn.h>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/messages.h"
#include "app/qt/qt_window.h"
#include "textops/codepage.h"
#include "platform/files.h"

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether the X server that DISPLAY names answers. Qt aborts inside the
// toolkit when it cannot reach it; asked first, the program can say so.
// libxcb is what Qt itself would connect with, opened here only for the check.
bool x_server_reachable() {
  void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return true;  // then Qt cannot use X either, and says why itself
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto has_error = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  bool reachable = true;
  if (connect && has_error && disconnect) {
    void* connection = connect(nullptr, nullptr);
    reachable = connection && has_error(connection) == 0;
    if (connection) disconnect(connection);
  }
  ::dlclose(xcb);
  return reachable;
}

// A display Qt can open: one named by the platform setting, a Wayland
// compositor, or an X server that answers.
bool display_available() {
  if (set("QT_QPA_PLATFORM")) {
    const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform.starts_with("xcb")) return true;
  } else if (set("WAYLAND_DISPLAY")) {
    return true;
  }
  return set("DISPLAY") && x_server_reachable();
}

void say(std::FILE* to, std::string_view cp936) {
  std::fprintf(to, "%s\n", textops::cp936_to_utf8_for_display(cp936).c_str());
}

// Whether the program was installed by its package, away from any terminal's
// folder: then it asks for one when it is given none.
bool installed() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe));
  return n > 0 && std::string_view(exe, static_cast<std::size_t>(n)).starts_with("/usr/");
}

bool holds_market_document(const textops::Text& folder) {
  return platform::file_present(textops::text_join({folder, "\\cfg\\system\\simpleconfig\\Market.xml"}))
      .value_or(false);
}

// The console of a terminal emulator: UTF-8.
class Terminal : public app::cli::Console {
 public:
  void out(std::string_view line) override { say(stdout, line); }
  void err(std::string_view line) override { say(stderr, line); }
};

// Runs the command line; Ctrl+C (or a TERM signal) ends a purge early and
// cleanly instead of killing the program in the middle of a write.
int command_line(const app::cli::Arguments& arguments) {
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::stop_source stop;
  std::thread([stopping, stop]() mutable {
    int received = 0;
    sigwait(&stopping, &received);
    stop.request_stop();
  }).detach();
  Terminal terminal;
  return app::cli::run(arguments, platform::program_directory(), terminal, stop.get_token());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = app::cli::parse(args);
  if (const auto* error = std::get_if<textops::Text>(&parsed)) {
    say(stderr, *error);
    return app::cli::kUsage;
  }
  const auto& arguments = std::get<app::cli::Arguments>(parsed);
  if (app::cli::wants_command_line(arguments)) return command_line(arguments);

  textops::Text folder = platform::program_directory();
  if (arguments.folder) {
    auto given = platform::host_folder_of_argument(*arguments.folder);
    if (!given) {
      say(stderr, app::messages::cli::no_such_folder(textops::utf8_to_cp936(*arguments.folder).value_or(""),
                                                     given.error()));
      return app::cli::kUsage;
    }
    folder = *given;
  }
  if (!display_available()) {
    say(stderr, app::messages::no_display());
    return -1;
  }
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  // Qt's own dialogs (the folder picker) speak the user's Chinese too.
  QTranslator qt_dialogs;
  if (QLocale::system().language() == QLocale::Chinese &&
      qt_dialogs.load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&qt_dialogs);
  if (!arguments.folder && installed() && !holds_market_document(folder)) {
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, QString::fromStdString(textops::cp936_to_utf8_for_display(app::messages::choose_terminal_folder())),
        QDir::homePath());
    if (chosen.isEmpty()) return 0;
    auto given = platform::host_folder_of_argument(chosen.toStdString());
    if (!given) {
      say(stderr, app::messages::cli::no_such_folder(textops::utf8_to_cp936(chosen.toStdString()).value_or(""),
                                                     given.error()));
      return app::cli::kUsage;
    }
    folder = *given;
  }
  try {
    app::qt::QtMainWindow window(std::move(folder));
    window.fill();
    window.show_centred();
    return application.exec();
  } catch (const std::exception&) {
    say(stderr, app::messages::window_not_created());
    QMessageBox::critical(nullptr, "Tarnwick",
                          QString::fromStdString(textops::cp936_to_utf8_for_display(app::messages::window_not_created())));
    return -1;
  }
}
