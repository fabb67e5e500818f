// tarnwick-window: Tarnwick's window on Qt, which the desktop entry starts,
// and tarnwick too when given no command. The command line is tarnwick's own,
// which runs without the toolkit.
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

// A display Qt may open: one named by the platform setting, a Wayland
// compositor, or an X server named by DISPLAY. Whether that X server answers
// is Qt's own connection to tell (no_display_seen): a connection made only to
// ask would, as the server's only client, have the server reset when it
// closes, and Qt's own would wait for that.
bool display_named() {
  if (set("QT_QPA_PLATFORM")) {
    const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform.starts_with("xcb")) return true;
  } else if (set("WAYLAND_DISPLAY")) {
    return true;
  }
  return set("DISPLAY");
}

void say(std::string_view cp936);

// While QApplication starts: Qt's messages are held, and when it cannot
// connect to the X server it gives up with a fatal message, which would end
// the program in an abort; the user reads this program's own words instead,
// and the exit status is the same -1 as for no display at all. Any other
// failure of Qt's start ends as Qt ends it, its messages said.
class QtStart {
 public:
  QtStart() : previous_(qInstallMessageHandler(&QtStart::held)) { starting_ = this; }
  ~QtStart() {
    qInstallMessageHandler(previous_);
    starting_ = nullptr;
  }
  QtStart(const QtStart&) = delete;
  QtStart& operator=(const QtStart&) = delete;
  // Qt started: its messages go out as they came, and from now on as Qt says them.
  void done() {
    for (const auto& [type, category, text] : held_) say_as_qt(type, category.c_str(), text);
    held_.clear();
  }

 private:
  struct Held {
    QtMsgType type;
    std::string category;
    QString text;
  };
  void say_as_qt(QtMsgType type, const char* category, const QString& text) const {
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    if (previous_) {
      previous_(type, context, text);
    } else {
      qt_message_output(type, context, text);
    }
  }
  static void held(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QtStart& start = *starting_;
    const std::string_view category = context.category ? context.category : "";
    if (category == "qt.qpa.xcb" && text.startsWith(QStringLiteral("could not connect to display"))) start.no_x_ = true;
    if (type != QtFatalMsg) {
      start.held_.push_back({type, std::string(category), text});
      return;
    }
    if (start.no_x_) {
      say(messages::no_display());
      std::_Exit(255);
    }
    // What Qt said before, then its fatal message, as Qt says them.
    start.done();
    start.say_as_qt(type, context.category, text);
  }

  static inline QtStart* starting_ = nullptr;
  QtMessageHandler previous_;
  std::vector<Held> held_;
  bool no_x_ = false;
};

void say(std::string_view cp936) { cli::system_console().err(cp936); }

int window(char** argv, const cli::Arguments& arguments) {
  const hostcfg::ChosenFolder chosen = hostcfg::choose_folder({.named = arguments.folder, .window = true});
  if (!chosen.refusal.ok()) {
    say(messages::message(chosen.refusal, messages::Audience::command_line));
    return cli::kUsage;
  }
  if (!display_named()) {
    say(messages::no_display());
    return -1;
  }
  int qt_argc = 1;
  std::optional<QtStart> start(std::in_place);
  QApplication application(qt_argc, argv);
  start->done();
  start.reset();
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
      say(messages::cli::window_runs_no_command());
      return cli::kUsage;
    }
    return window(argv, arguments);
  } catch (const std::bad_alloc&) {
    // Whatever ran out of memory, the document is written whole or not at all.
    say(messages::cli::no_memory());
    return cli::kUnusable;
  }
}
