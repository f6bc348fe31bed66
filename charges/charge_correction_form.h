#pragma once
// TfrmZYSF_FYXX00_TuiFei "病人费用更正处理" (费用管理 → 费用更正处理 through
// the charge finder, the interim settlement's and the discharge list's
// "correct now?" roads): the reversals other departments raised against a
// stay's unsettled charges, and the lines the cashier's desk entered, each
// in a tab of its own; 更正(&Q) corrects the tab's chosen rows after the
// reason and approver are given.
//
// The opener sets YBZYH0, the header edits and ZYID00, then calls LoadBR
// with the patient and shows the form.
#include <QList>
#include <QString>

#include "charges/charge_correction_service.h"
#include "core/widgets/base_forms.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;

namespace his {
class TDBGridEh;
}

namespace his::charges {

class TfrmZYSF_FYXX00_TuiFei : public TfrmOperateModel {
  Q_OBJECT
  Q_PROPERTY(QString YBZYH0 MEMBER YBZYH0)
  Q_PROPERTY(qint64 ZYID00 MEMBER ZYID00)
 public:
  explicit TfrmZYSF_FYXX00_TuiFei(QWidget* parent = nullptr);

  // Stores the patient and reads the lists; false (the form closing) when
  // an insured stay's patient has no record.
  Q_INVOKABLE bool LoadBR(qint64 patient);
  void btnOKClick();

  QString YBZYH0;
  qint64 ZYID00 = 0;
  qint64 BRID00 = 0;

  QGroupBox* GroupBox1;
  QLineEdit *edZYH000, *edBRXM00, *edXB0000, *edJFLBMC, *edFBBH00, *edFBMC00, *edMRN000, *edDQKSMC, *edDQBQMC,
      *edCWH000;
  QTabWidget* PageControl1;
  TDBGridEh *DBGridEh1, *DBGrid6;  // reversing prescriptions and their lines
  TDBGridEh *DBGridEh2, *DBGrid3;  // reversing medical-tech orders and their items
  TDBGridEh* DBGridEh3;            // the desk's unsettled lines
  TDBGridEh* DBGridEh4;            // the ward's drug returns
  QPushButton *btnOK, *BitBtn2;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool Insured() const;
  void LoadLists();
  void UpdateOK();
  TDBGridEh* ActiveGrid() const;
  // The rows a run takes: every row, the selected ones, or the current one.
  QList<int> ChosenRows(TDBGridEh* grid, bool all) const;
  void ShowPrescriptionLines();
  void ShowOrderItems();
};

// Opens the correction form for a stay's row of the finders' view (as the
// finder and the settlement windows hand a stay over); nullptr when it did
// not open.
QWidget* OpenCorrectionForStay(const QVariantMap& row);

}  // namespace his::charges
