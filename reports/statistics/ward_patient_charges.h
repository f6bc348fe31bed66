#pragma once
// 在院病人费用信息 (TfrmZYSF_CWXX00): the patients now in hospital of a ward
// (or of all), with the bed use of the current patient's ward as a pie, and
// the current patient's charge lines in a range of charge days; from a
// patient the patient detail window, from a line its document's lines or
// the vouchers behind it.
#include <QString>

#include "reports/statistics/statistics_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class QChartView;
class QPieSeries;

namespace his {
class TExpandComboBox;
class TDbGridFilter;
}

namespace his::statistics {

class TfrmZYSF_CWXX00 : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CWXX00(Database& db, QWidget* parent = nullptr);

  void LoadPatients();
  void LoadCharges();
  void Chart(int used, int free, const QString& ward);
  // The pop-up commands.
  void ShowPatient();
  void ShowDocumentLines();
  void ShowSourceVouchers();

  QComboBox* edBQMC00 = nullptr;
  QLineEdit* EdtCH = nullptr;
  TExpandComboBox* ECBMY = nullptr;
  QCheckBox* chkRYRQ = nullptr;
  QDateEdit *edFDate = nullptr, *edTDate = nullptr;
  QPushButton *btn1 = nullptr, *BtnRefresh = nullptr;
  TDBGridEh* DBGrdCWTJ = nullptr;
  GridModel* Patients = nullptr;
  TDbGridFilter* DbGridFilter1 = nullptr;
  QChartView* ChartCWXX = nullptr;
  QPieSeries* Series1 = nullptr;
  // A field of the current patient's row.
  QString CurrentPatient(const QString& field) const;
  // How often the bed use was read (once per ward shown).
  int bedReads() const { return bedReads_; }

 private:
  static StatisticsSpec Declaration(TfrmZYSF_CWXX00* self);
  QString patientValue(const char* field) const;
  void patientMoved();
  QString chartedWard_;
  bool patientsOpen_ = false;
  int bedReads_ = 0;
};

}  // namespace his::statistics
