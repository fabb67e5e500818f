// The Qt window's own checks, beside the window contract it runs as every
// toolkit does (window_contract_qt.h); kept apart so that moc reads only Qt
// headers.
#pragma once

#include <QObject>

class QtWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void rows_look_as_the_plain_painter_draws_them();
  void moves_draw_only_the_moved_row_and_the_focus_row();
  void every_row_shows_its_own_text_after_moves();
  void the_picker_lists_folders_only();
  void the_picker_opens_where_terminals_lie_under_wine();
};
