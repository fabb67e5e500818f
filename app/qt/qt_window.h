// The main window as Qt 6 Widgets: the controls of the layout table, the
// control operations over them, and the three user events forwarded to the
// toolkit-free MainWindow.
#pragma once

#include <QWidget>
#include <memory>

#include "app/main_window.h"
#include "hostcfg/controls.h"

class QCheckBox;
class QListWidget;

namespace app::qt {

class QtMainWindow : public QWidget, public hostcfg::Controls {
 public:
  // Builds the window hidden, with its controls in their initial states, for
  // the host folder `program_directory`.
  explicit QtMainWindow(textops::Text program_directory);
  ~QtMainWindow() override;

  // Runs fill_main_window; call once, before the window is first shown.
  void fill();
  // Shows the window centred on the primary screen, with its initial focus.
  void show_centred();

  textops::Text list_item_text(hostcfg::ListBox list, std::int32_t index) override;
  std::int32_t list_add_item(hostcfg::ListBox list, std::string_view text) override;
  bool list_remove_item(hostcfg::ListBox list, std::int32_t index) override;
  void list_clear(hostcfg::ListBox list) override;
  std::int32_t selected_index(hostcfg::ListBox list) override;
  bool is_checked(hostcfg::CheckBox box) override;
  void set_checked(hostcfg::CheckBox box, bool checked) override;
  void set_caption(std::string_view caption) override;

 protected:
  bool event(QEvent* event) override;

 private:
  QListWidget* list(hostcfg::ListBox which) const;
  QCheckBox* check_box(hostcfg::CheckBox which) const;
  void build_controls();
  void fit_outer_size();

  MainWindow logic_;
  QListWidget* lists_[2] = {};
  QCheckBox* check_boxes_[2] = {};
  bool fitted_ = false;
};

}  // namespace app::qt
