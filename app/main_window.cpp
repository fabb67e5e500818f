#include "app/main_window.h"

#include "hostcfg/im_switch.h"

namespace app {

using hostcfg::CheckBox;
using hostcfg::ListBox;

MainWindow::MainWindow(hostcfg::Controls& controls, textops::Text program_directory, std::function<bool()> apply_theme)
    : controls_(controls),
      folder_(program_directory),
      markets_(hostcfg::HostFolder(std::move(program_directory))),
      apply_theme_(std::move(apply_theme)) {}

void MainWindow::fill_main_window() {
  if (apply_theme_) (void)apply_theme_();
  hostcfg::detect_im_switch(controls_, folder_);
  controls_.list_clear(ListBox::列表框1);
  controls_.list_clear(ListBox::列表框2);
  const auto lists = markets_.load_markets();
  if (!lists) {
    controls_.set_caption(hostcfg::kFailureCaption);
    return;
  }
  for (const auto& item : lists->in_use) controls_.list_add_item(ListBox::列表框1, item);
  for (const auto& item : lists->trimmed) controls_.list_add_item(ListBox::列表框2, item);
}

void MainWindow::on_list_double_clicked(ListBox list) {
  if (list == ListBox::列表框1)
    markets_.trim_market(controls_);
  else
    markets_.restore_market(controls_);
}

void MainWindow::on_check_box_clicked(CheckBox box) {
  // 选择框1 only holds the state that a trim reads.
  if (box == CheckBox::选择框2) hostcfg::apply_im_switch(controls_, folder_);
}

}  // namespace app
