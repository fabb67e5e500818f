// The Qt window test class; kept apart so that moc reads only Qt headers.
#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

class QWidget;
namespace app::qt {
class QtMainWindow;
}

class QtWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::filesystem::path root() const;
  std::filesystem::path market_path() const;
  std::filesystem::path script_path() const;
  std::string host_root() const;
  std::unique_ptr<app::qt::QtMainWindow> open_window();

 private slots:
  void init();
  void layout_and_initial_state();
  void fills_before_showing_and_centres();
  void failure_caption_with_empty_lists();
  void escape_data();
  void escape();
  void tab_order_and_inert_keys();
  void double_click_moves_and_writes();
  void check_box_click_writes_new_state();
  void rows_show_their_decoding();
  void controls_keep_their_contract();
};
