// The window contract run against the Qt window: one row of `contract` per
// scenario, named as the scenario is.
#pragma once

#include <QObject>

class QtWindowContract : public QObject {
  Q_OBJECT

 private slots:
  void contract_data();
  void contract();
};
