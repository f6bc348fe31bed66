#pragma once
// TfrmZYSF_FYXX00_Search "查询": service half. Finds stays in VW_ZY_BRZY00
// by patient card or by stay data (inpatient number, medical-record number,
// bed, ward) for one of the finder's modes, and decides the refusals that
// the first row of the result draws.
#include <QString>
#include <QVariantMap>
#include <vector>

#include "charges/picker_lists_service.h"
#include "core/db/database.h"

namespace his::charges {

// The mode words of the finder.
inline const QString kModeCharge = QStringLiteral("收费登记");
inline const QString kModeApprovedCharge = QStringLiteral("收费审批");
inline const QString kModeInterim = QStringLiteral("中途结算");
inline const QString kModeCorrection = QStringLiteral("更正处理");
inline const QString kModeRefund = QStringLiteral("退款处理");
inline const QString kModeResettle = QStringLiteral("重新结算");
inline const QString kModeAbsconded = QStringLiteral("逃跑病人重新结算");
inline const QString kModeRefundApproval = QStringLiteral("退费审批");

struct StayQuery {
  QString mode;
  bool byCard = false;
  QString cardNo;
  QString inpatientNo, recordNo, bed, ward;  // stay tab; blank fields are not used
  QString bedPrefix;                         // the picked ward's prefix
  int operWardNo = 0;                        // a desk bound to a ward
};

// A stay whose inpatient number is the one typed comes first.
PickRows SearchStays(Database& db, const StayQuery& q);
// The row the finder makes current after a search, -1 for none: the first
// row, except that a typed inpatient number no stay holds exactly leaves the
// choice among the longer numbers to the cashier.
int PreselectedRow(const StayQuery& q, const PickRows& rows);
// The name of the stay's doctor (SXYS00); empty when the stay names none.
// An admission without a doctor leaves 0, the administrator's operator
// number, which names no doctor.
QString StayDoctorName(Database& db, qint64 doctor);
// The stay's row of VW_ZY_BRZY00 by its id; empty without one.
QVariantMap StayRow(Database& db, qint64 stay);
// The bed prefix (CHQZ00) of a ward; empty when it has none.
QString WardBedPrefix(Database& db, int ward);

enum class FinderRefusal { None, NothingFound, DischargedByWard, NoApproval };
FinderRefusal FirstRowRefusal(const QString& mode, const PickRows& rows);
QString FinderRefusalText(FinderRefusal r);

// The window caption for a mode.
QString FinderCaption(const QString& mode);
// The form class each mode opens.
QString FinderTargetClass(const QString& mode);

}  // namespace his::charges
