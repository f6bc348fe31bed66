#pragma once
// Insurance item approvals: certain drugs and charge items may be charged to
// an inpatient's insurance only under an approval (YK_YBMLSP): the stay, the
// drug or the item and a period. An approval is live until it is voided
// (ZFRQ00 '20991231' until then) and valid while live and its end has not
// passed. The approval register lists, adds, changes, voids and prints a
// patient's item approvals; the approval editor approves one charge line's
// drug or item for the stay, or voids the approval.
//
// Every write takes the stay's row first and checks again there, so two
// desks approving one stay's item queue, and the second is refused by what
// the first stored. Times are the server's.
// No widgets: the windows collect and show; the texts they show for a
// refusal come back from here.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::insurance {

// The end day a live approval is void from (ZFRQ00 until it is voided).
inline const QString kLiveApproval = QStringLiteral("20991231");

// The patient block an approval is made for (Tbrxx): the sixteen texts
// SetYBMLSPPatientInfo takes, in its order.
struct Tbrxx {
  QString BRID00, BRXM00, BRXB00, FBMC00, BRNL00, BRDH00, BRBLH0, ZYH000, RYRQ00, RYSJ00, ZYID00, MZZYBZ, FBBH00,
      YBZXLB, YBBRLB, YBMC00;
};
// The program's approval patient, kept until the next SetYBMLSPPatientInfo.
Tbrxx& ApprovalPatient();
void SetYBMLSPPatientInfo(const QString& BRID00, const QString& BRXM00, const QString& BRXB00, const QString& FBMC00,
                          const QString& BRNL00, const QString& BRDH00, const QString& BRBLH0, const QString& ZYH000,
                          const QString& RYRQ00, const QString& RYSJ00, const QString& ZYID00, const QString& MZZYBZ,
                          const QString& FBBH00, const QString& YBZXLB, const QString& YBBRLB, const QString& YBMC00);
// The block of a row of VW_ZY_SPBRXXB0 (as ApprovalPatients reads it) and
// the outpatient/inpatient flag.
Tbrxx ApprovalPatientOf(const QVariantMap& row, const QString& mzzybz = QStringLiteral("1"));

// --- patients (VW_ZY_SPBRXXB0, with BRNL00 counted on the server's day) ---
// The stays whose name is `name` or whose inpatient number is `number`,
// both matched whole (trimmed).
PickRows ExactApprovalPatients(Database& db, const QString& name, const QString& number);
// The stays whose name starts with `name` or whose number starts with
// `number` (only the number when no name is given); a typed "%" stays a
// wildcard.
PickRows PrefixApprovalPatients(Database& db, const QString& name, const QString& number);
// The stays of a patient (ZY_BRXXB0 with FBMC00), oldest admission first.
PickRows StaysOfPatient(Database& db, qint64 patientId);

// --- the register -----------------------------------------------------------
struct ApprovalListQuery {
  QDate from, to;           // the approval days
  bool withExpired = true;  // 含过期
  bool withVoided = false;  // 含作废
  QString inpatientNo, name;
};

// One row of the register's grid; dates as "YYYY.MM.DD", times as typed.
struct ApprovalRow {
  QString LSH000, MZZYBZ, BRID00, ZYID00, BRXM00, BRBLH0, FBMC00, BRNL00, ZYH000, XMMC00, SFXMID, SPSL00, SPJE00,
      BZ0000, KSSYRQ, KSSYSJ, JSSYRQ, JSSYSJ, SPJG00, BMMC00, SPRXM0, SPRQ00, SPSJ00, ZFRQ00, ZFSJ00, ZFRXM0;
  int XGBZ00 = 0;  // 2 added in the grid, 3 changed in it, 0 as read
};

// The approvals the query asks for, by number; the expired ones are those
// whose end is not after the server's present moment.
std::vector<ApprovalRow> QueryApprovals(Database& db, const ApprovalListQuery& query);

// Whether a row is valid at `now`: live, and its end day and its end day and
// time not before now.
bool ApprovalRowValid(const ApprovalRow& row, const QDateTime& now);
// The first refusal of the rows' checks, in the rows' order (duplicate
// item, no item, the dates and times, start after end); empty when every
// added or changed row passes.
QString CheckApprovalRows(const std::vector<ApprovalRow>& rows, const QDateTime& now);

struct ApprovalSaveOutcome {
  int written = 0;
  QString refusal;  // a check that failed under the lock (a warning)
  QString error;    // the database's text (the error dialog "错误")
  bool ok() const { return refusal.isEmpty() && error.isEmpty(); }
};
// Inserts the added rows and updates the changed ones in one transaction,
// stamped with the department, the operator and the server's day and time;
// under a lock of the stay, an item that then holds more than one valid
// approval of the stay refuses the save ("请输入收费项目重复!"). Commits
// when anything was written.
ApprovalSaveOutcome SaveApprovalRows(Database& db, const std::vector<ApprovalRow>& rows, int deptId, int operatorId);

// Why a register row may not be voided now ("记录已过期不能作废！",
// "记录已作废不能再次作废!"); empty when it may.
QString VoidRefusal(const ApprovalRow& row, const QDateTime& now);
// Voids an approval (the server's day and time, the operator) and commits;
// a DbError rolls back and passes on.
void VoidApproval(Database& db, qint64 approvalNo, int operatorId);

// The print's subtitle: "类别:住院 ", the number, the two switches and the
// approval days.
QString ApprovalPrintSubtitle(const ApprovalListQuery& query);

// --- the editor -------------------------------------------------------------
// What the caller sets before showing the editor.
struct ApprovalInputs {
  QString no;             // ApprovalNo: empty or "0" for a new approval
  QString cls = "0";      // ApprovalClass (SPLB00)
  QString drugNo = "0";   // ApprovalDrugNo
  QString itemNo = "0";   // ApprovalItemNo
  QString chargeAmount;   // ApprovalChargeAmount
  QString admissionDate;  // ApprovalAdmissionDate (YYYYMMDD)
  bool existing() const { return !no.trimmed().isEmpty() && no.trimmed() != QLatin1String("0"); }
  bool itemMode() const { return itemNo.trimmed() != QLatin1String("0") && !itemNo.trimmed().isEmpty(); }
};

// The editor's approval: the entry (number, code, name, three blanks, ratio,
// unit; empty when none was found), the flag, the period and quantity the
// person does not see, and the amount and remark.
struct ApprovalDraft {
  QStringList entry;
  QString flag;
  QString startDate, endDate;  // YYYYMMDD
  QString startTime, endTime;  // HH:MM:SS
  QString quantity = QStringLiteral("1");
  QString amount, remark;
  bool drug = true;
  QString entryName() const { return entry.size() > 2 ? entry.at(2) : QString(); }
  QString unit() const { return entry.size() > 7 ? entry.at(7) : QString(); }
};
// The draft as the editor shows it: an approval's own values, or a new one's
// from the charge line and the patient block (today by the server).
ApprovalDraft LoadApprovalDraft(Database& db, const ApprovalInputs& in, const Tbrxx& patient);

// The approve checks that need no database, in order (end before start, end
// passed, no entry, a quantity no number, an amount no number); empty when
// they pass.
QString CheckApprovalDraft(const ApprovalDraft& draft, const QDateTime& now);
// Stores the approval: under a lock of the stay, no live approval of the
// stay, class and flag for the same drug or item may share a moment with the
// draft's period (end points count; the approval changed is not counted),
// else "病人的有效审批记录，时间存在交叉，请修改!"; a new approval ends
// "20991231". Commits.
ApprovalSaveOutcome StoreApproval(Database& db, const ApprovalInputs& in, const Tbrxx& patient,
                                  const ApprovalDraft& draft, int deptId, int operatorId);

}  // namespace his::insurance
