/*
 * Looks up a patient's name, sex and birth date, hands them with the record number and the stay to
 * a new detail window, calls its LoadBR with the patient id and shows it beside the given widget.
 */
#include "reports/statistics/patient_detail_link.h"

#include <QLineEdit>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/database.h"
#include "core/messages/messages.h"
#include "patients/patient_detail_form.h"
#include "report_framework/report_window.h"

namespace his::statistics {

void ShowPatientDetail(QWidget* beside, Database& db, qint64 patient, qint64 stay, const QString& recordNumber) {
  // They stay empty when no row matches, and the window still opens; only a failed read stops it.
  QString name, sex, birth;
  try {
    QSqlQuery q = db.select(QStringLiteral("select BRXM00, BRXB00, BRCSRQ from BM_BRXXB0 where BRID00 = :lvBRID00"),
                            {{QStringLiteral(":lvBRID00"), patient}});
    if (q.next()) {
      name = q.value(0).toString().trimmed();
      sex = q.value(1).toString().trimmed();
      birth = q.value(2).toString().trimmed();
    }
    q.finish();
    db.rollback();
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(QStringLiteral("病人详细信息"), QStringLiteral("读取病人信息失败!"), e.text());
    return;
  }
  auto* detail = new patients::TfrmMZSF_BRXX00_ZHXX00();
  detail->setDatabase(&db);
  detail->edBRXM00->setText(name);
  detail->edBRXB00->setText(sex);
  detail->edBRCSRQ->setText(FormatDateCn(birth));
  detail->edMRN000->setText(recordNumber);
  detail->setStayId(stay);
  // The id goes in as a double, which is exact up to 2^53.
  detail->LoadBR(double(patient));
  report_framework::ShowBeside(beside, detail);
}

}  // namespace his::statistics
