#pragma once
// TfrmMZSF_BRXX00_ZHXX00 "病人详细信息": one patient and one stay, read
// only: the stay's header, the patient's accounts and deposit payments, the
// stay's unsettled and settled charge documents with their lines, and its
// settlements with a receipt-like view of the one chosen. Interim settlement
// and the deposit reminder list open it by class name: they fill the name,
// sex, birth date and record number edits, set the stay (property ZYID00),
// call LoadBR with the patient and show it; it frees itself when closed.
#include <QPointer>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "patients/patient_detail_service.h"
#include "patients/record_grid.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace his::patients {

class TfrmMZSF_BRXX00_ZHXX00 : public TfrmOperateModel {
  Q_OBJECT
  Q_PROPERTY(qint64 ZYID00 READ stayId WRITE setStayId)
 public:
  explicit TfrmMZSF_BRXX00_ZHXX00(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  // SF_SFCFFP "Y": only the invoice items with a ratio count (read from the
  // session when the window is made).
  void setCountSplitOnly(bool on) { countSplitOnly_ = on; }

  qint64 stayId() const { return stayId_; }
  void setStayId(qint64 stay) { stayId_ = stay; }
  Q_INVOKABLE void LoadBR(double patientId);
  void LoadPayments();
  void ShowSettlementReceipt();
  void pmenu_showClick();
  void p_QDMX00Click();

  // The header edits.
  QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edMRN000, *edZYH000, *edBQMC00, *edCWH000, *edBRZT00, *edRYRQ00,
      *edCYRQ00;
  QLabel* Label3;
  QPushButton* BitBtn1;
  QTabWidget* PageControl1;
  QRadioButton *rbShowWJS, *RadioButton2;
  RecordListModel *accounts, *payments, *openDocuments, *openLines, *settledDocuments, *settledLines, *settlements;
  TDBGridEh *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4, *DBGrid5, *DBGrid6, *DBGrid7;
  QLabel *paymentFooter, *openFooter, *settledFooter;
  QAction *pmenu_show, *p_QDMX00;
  // The receipt panel.
  QLabel *lb_XM0000, *lb_ZYH000, *lb_KSMC00, *lb_FPH000, *lb_CZRQ00, *lb_PJXH00, *lb_SFY000, *lb_HJDXJE, *lb_HJJE00;
  QLabel *lb_YSXJ00, *lb_YTXJ00, *lb_YBXJ00, *lb_ZZYSJE, *lb_YTZZ00, *lb_YBZZ00, *lb_YBZHZF, *lb_TJJJZF, *lb_ZFJE00;
  QLabel *qrlbSBTCJJ, *qrlbSBZFE0, *qrlbBJZFE0;
  QTableWidget* StringGrid;

 private:
  Database& database() const;
  void showLines(TDBGridEh* documents, RecordListModel* lines);
  int currentRow(TDBGridEh* grid) const;
  void clearReceipt();

  Database* db_ = nullptr;
  qint64 patientId_ = 0, stayId_ = 0;
  QString insuranceCategory_;
  bool countSplitOnly_ = false;
};

}  // namespace his::patients
