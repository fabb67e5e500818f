// tarnwick-window: Tarnwick's window on Qt, which the desktop entry starts,
// and tarnwick too when given no command. The command line is tarnwick's own,
// which runs without the toolkit.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/qt/qt_window.h"
#include "cli/cli.h"
#include "hostcfg/host_folder.h"
#include "messages/messages.h"
#include "platform/files.h"
#include "textops/codepage.h"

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

void say(std::string_view cp936) { cli::system_console().err(cp936); }

std::string own_program() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe));
  return n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
}

// Whether the program was installed by its package, away from any terminal's
// folder: then it asks for one when it is given none.
bool installed() { return own_program().starts_with("/usr/"); }

// The folder the window opens when it was given none: the program's own, or,
// when that has no host form, its name, which the window tells.
app::StartFolder own_folder(textops::Text host_form) {
  if (!host_form.empty()) return host_form;
  const std::string exe = own_program();
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return host_form;
  return app::StartFolder::unspellable(exe.substr(0, slash));
}

// The installed program started without a folder: the user picks the
// terminal's, which is checked before it is taken, and is asked again, told
// why, while it is none. nullopt when the user gives up.
std::optional<textops::Text> ask_for_terminal_folder() {
  std::string start = QDir::homePath().toStdString();
  while (true) {
    const auto picked =
        app::qt::pick_folder_dialog(nullptr, messages::choose_terminal_folder(), messages::choose_this_folder(), start);
    if (!picked) return std::nullopt;
    start = *picked;
    if (const auto refusal = app::MainWindow::refusal_of_picked(*picked)) {
      if (!app::qt::ask_user(nullptr, *refusal, messages::pick_folder_button(), messages::cancel_button()))
        return std::nullopt;
      continue;
    }
    // The check read the folder it names: a folder that could not be named
    // is refused by it.
    if (auto folder = platform::host_folder_of_argument(*picked)) return *std::move(folder);
  }
}

int window(char** argv, const cli::Arguments& arguments) {
  auto folder = hostcfg::terminal_folder(arguments.folder);
  if (!folder) {
    say(messages::cli::no_such_folder(arguments.folder.value_or(""), folder.error()));
    return cli::kUsage;
  }
  if (!display_available()) {
    say(messages::no_display());
    return -1;
  }
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  // Qt's own dialogs (the folder picker) speak the user's Chinese too.
  QTranslator qt_dialogs;
  if (QLocale::system().language() == QLocale::Chinese &&
      qt_dialogs.load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&qt_dialogs);
  if (!arguments.folder && installed() && !hostcfg::holds_market_document(hostcfg::HostFolder(*folder))) {
    auto chosen = ask_for_terminal_folder();
    if (!chosen) return 0;
    folder = *std::move(chosen);
  }
  try {
    app::qt::QtMainWindow window(arguments.folder ? app::StartFolder(*std::move(folder))
                                                  : own_folder(*std::move(folder)));
    window.fill();
    window.show_centred();
    return application.exec();
  } catch (const std::bad_alloc&) {
    say(messages::cli::no_memory());
    QMessageBox::critical(nullptr, "Tarnwick",
                          QString::fromStdString(textops::cp936_to_utf8_for_display(messages::document_too_large())));
    return cli::kUnusable;
  } catch (const std::exception&) {
    say(messages::window_not_created());
    QMessageBox::critical(nullptr, "Tarnwick",
                          QString::fromStdString(textops::cp936_to_utf8_for_display(messages::window_not_created())));
    return -1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const cli::Arguments arguments = cli::parse(args);
    if (cli::wants_command_line(arguments)) {
      say(messages::cli::usage_error(
          "tarnwick-window opens the window; commands, --help and --version are tarnwick's"));
      return cli::kUsage;
    }
    return window(argv, arguments);
  } catch (const std::bad_alloc&) {
    // Whatever ran out of memory, the document is written whole or not at all.
    say(messages::cli::no_memory());
    return cli::kUnusable;
  }
}
