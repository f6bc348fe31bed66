#pragma once
// 医院出院病人调查表 (TFrmZYSF_CYBRDCB): the settled discharges found by
// patient, fee category, ward, department and admission or discharge period,
// and for one of them or all found the national discharged-patient survey
// form, laid out by 医院出院病人调查表 with the stay's charges in the form's
// categories (SP_ZY_CYBRDC) and its other items (VW_ZY_BRXXDC). A window of
// its own beside the main window, freed when closed.
#include <QDate>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/db/database.h"
#include "printing/report_filler.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his {
class GridModel;
class TDBGridEh;
class TInputEditBDE;
}  // namespace his

namespace his::statistics {

// The conditions of a search, the texts trimmed (empty: any).
struct SurveySearch {
  QString recordNo, inpatientNo, name, feeCategory, ward, department;
  QDate from, to;
  bool byDischarge = true;  // the period applies to the discharge day, else to the admission day
};

// The stays of a search as conditions over VW_ZY_BRZY00 under `alias`
// (" and …"): each given text matched exactly (the ward and the department
// by name), the period's day between its ends, and only settled discharges
// (state '4', or '5' in arrears) whatever else is asked. The values are
// bound, their names beginning with `prefix`.
QString SurveyStaysCondition(const SurveySearch& s, const QString& alias, Binds& binds, const QString& prefix);

class TFrmZYSF_CYBRDCB : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmZYSF_CYBRDCB(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_CYBRDCB() override;

  QLineEdit *edZYH000 = nullptr, *edBRXM00 = nullptr, *edMRN000 = nullptr;
  QComboBox* edBRFBMC = nullptr;
  TInputEditBDE *edBQMC = nullptr, *edKSMC = nullptr;
  QRadioButton *RBRYRQ = nullptr, *RBCYRQ = nullptr;
  QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtallPrint = nullptr, *BtnExit = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  GridModel* Result = nullptr;

  void FormShow();
  SurveySearch Search() const;
  // "查询": the list of the inputs' stays; both prints enabled iff it has rows.
  void BtnQueryClick();
  void BtnPrintClick();
  void BtallPrintClick();
  // Mode "0" the one stay, "1" every stay the list shows: their forms with
  // their charges, shown in the preview.
  void PrintSurvey(const QString& mode, qint64 stay);
  // The forms' rows PrintSurvey hands the layout ("FRDBBRXX"); the batch
  // of charges is gone after.
  printing::DataSet SurveyRows(const QString& mode, qint64 stay);
  // Ctrl+F12: the layout in the designer.
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // What opens the layout for editing; tests catch it.
  std::function<bool(const QString& path)> openInEditor;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& db_;
  bool shown_ = false;
  // The last search with rows, and the stays it listed.
  SurveySearch kept_;
  QSet<qint64> listed_;
};

}  // namespace his::statistics
