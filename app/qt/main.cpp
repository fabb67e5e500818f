// tarnwick-window: Tarnwick's window on Qt, which the desktop entry starts,
// and tarnwick too when given no command. The command line is tarnwick's own,
// which runs without the toolkit.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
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
#include "messages/told.h"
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

int window(char** argv, const cli::Arguments& arguments) {
  const hostcfg::ChosenFolder chosen = hostcfg::choose_folder({.named = arguments.folder, .window = true});
  if (!chosen.refusal.ok()) {
    say(messages::message(chosen.refusal, messages::Audience::command_line));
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
  try {
    app::qt::QtMainWindow window(chosen);
    // Installed away from any terminal and given none: the user picks one first.
    if (chosen.ask_first && !window.pick_first()) return 0;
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
