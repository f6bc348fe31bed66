#pragma once
// TFrmMZSF_JMJKDAOP "居民健康档案选项": after a settlement the cashier
// chooses what goes to the residents' health records: the patient's data,
// this settlement, and each invoice-item line of it (the stay's diagnoses
// shown beside). The settlement form, the re-settlement and the charge
// entry open it through the form registry once they have committed a
// settlement (with JK_MZZYSFXZSCXX's third character "Y"), set the stay with
// SetStay and show it modally. The confirm passes the choice through
// SP_JK_MZZYSC, a call per line and one for the settlement, in a
// transaction of its own.
#include <QDialog>
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace his::settlement {

// One invoice-item line of a settlement and whether it is passed on ("1"
// yes, "0" no).
struct HealthRecordLine {
  QString XMBH00, XMMC00;
  Money XMJE00;
  QString JKJKBZ = QStringLiteral("1");
};

// The settlement's lines of the patient (VW_ZY_JZMX00_JKJK). Throws DbError.
std::vector<HealthRecordLine> ReadHealthRecordLines(Database& db, qint64 settlement, qint64 patient);
// The calls of SP_JK_MZZYSC: one per line with its flag, then one for the
// settlement (its flag `settlementInfo`, the patient's `patientInfo`),
// inside the caller's transaction. Throws DbError.
void SendHealthRecord(Database& db, qint64 stay, qint64 patient, qint64 settlement,
                      const std::vector<HealthRecordLine>& lines, bool patientInfo, bool settlementInfo);

// The options offered after a committed settlement of an insured stay (fee
// category "3") when JK_MZZYSFXZSCXX's third character is "Y"; nothing
// otherwise.
void OfferHealthRecord(QWidget* parent, const QString& feeCategory, const QString& inpatientNo, qint64 patient,
                       qint64 stay, qint64 settlement);

class TFrmMZSF_JMJKDAOP : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmMZSF_JMJKDAOP(QWidget* parent = nullptr);

  // The opener's stay: inpatient number (shown), patient, stay, settlement.
  Q_INVOKABLE void SetStay(const QString& inpatientNo, qint64 patient, qint64 stay, const QString& settlement);
  void FormShow();
  void ChkBoxBRXXClick();
  void ChkBoxJZFYClick();
  void BtnOKClick();

  // The lines as the grid shows them (their ticks read back).
  std::vector<HealthRecordLine> Lines() const;

  QCheckBox *ChkBoxBRXX, *ChkBoxJZFY;
  QTableWidget *DBGridEh1, *DBGridEh2;  // the lines, the diagnoses
  QPushButton *BtnOK, *BtnExit;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void TickLines(bool on);
  qint64 patient_ = 0, stay_ = 0;
  QString settlement_;
  std::vector<HealthRecordLine> lines_;
  bool shown_ = false;
};

}  // namespace his::settlement
