#pragma once
// TfrmZYSF_YFCFXX_ADD000 "添加病人处方信息" and TfrmZYSF_YJDJXX_ADD000
// "添加病人医技单信息", service half: a patient's uncharged prescriptions and
// medical-tech documents that are not yet in the caller's grid, the lines of
// the current one, and which numbers the cashier's marks hand back. The
// item dialog TfrmZYSF_YJJJ00_EDIT00 "医技单维护" changes a document's lines
// through SP_SF_YJJJ00_EDIT00.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "charges/picker_lists_service.h"
#include "core/db/database.h"

namespace his::charges {

// What the lists are narrowed by; the excluded numbers (those already in the
// caller's grid) and the typed texts reach the SQL as bound values.
struct DocumentFilter {
  qint64 patient = 0;
  QString inpatientNo;   // blank: any stay of the patient
  QString numberPrefix;  // blank: any number
  QStringList excluded;
};

PickRows ListUnchargedPrescriptions(Database& db, const DocumentFilter& f);
PickRows PrescriptionLines(Database& db, qint64 serial);
PickRows ListUnchargedMedicalDocuments(Database& db, const DocumentFilter& f);
// The items of a document, of its whole group (of the same stay) when it has one.
PickRows MedicalDocumentItems(Database& db, qint64 document, const QString& groupNo);

// The most numbers a picker hands back.
inline constexpr int kMaxPickedDocuments = 200;

struct PickedDocuments {
  QString single;      // the current row when none was marked
  QStringList chosen;  // the marked (or all) rows' numbers, in list order, at most 200
  int leftOut = 0;     // marked rows beyond the 200
};
// "确定(&Q)": the marked rows (indexes into `listed`), or the current row when
// none is marked.
PickedDocuments ChooseMarked(const QStringList& listed, const QList<int>& marked, int current);
// "全选(&A)": every listed row.
PickedDocuments ChooseAll(const QStringList& listed);
QString LeftOutText(int leftOut);

// ZY_SFYXWHXM: whether the picker offers the item dialog's buttons.
bool ItemMaintenanceAllowed(Database& db);

enum class ItemEditMode { Add, Change, Remove };
QString ItemEditCode(ItemEditMode mode);  // "1", "2", "3"
struct ItemEdit {
  ItemEditMode mode = ItemEditMode::Add;
  qint64 lineId = 0;  // 0 when adding
  QString documentNo, itemId, price, count, selfRatio;
  QString insuredId;  // the insured person's id; blank or "0": not insured
};
struct ItemEditResult {
  bool ok = false;
  bool error = false;  // a field that is not a number, or a database error
  QString message, detail;
};
// Calls SP_SF_YJJJ00_EDIT00 and commits its change on its own; refused, with
// nothing written, while the session holds another form's open work.
ItemEditResult SaveItemEdit(Database& db, const ItemEdit& e);

// Runs `work` in a transaction of its own and commits it. The session's open
// writes belong to another form: then nothing runs and DbError is thrown.
void CommitOnItsOwn(Database& db, const std::function<void()>& work);

}  // namespace his::charges
