#pragma once
// TfrmZYSF_FYXX00_REG000.WriteChargeRequest, service half: the request of
// an insured charge settled at once ("住院收费_住院收费", request.txt): the
// patient's card or insured id, the stay, the count of his settlements, the
// disease and bed days, the totals by insurance invoice item, and one block
// of lines per insurance-relevant row. The dialogs that feed it (disease,
// bed days, the rural scheme's settle-now question) come before the save.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "charges/charge_entry_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"

namespace his::charges {

struct ChargeRequestInput {
  QString prefix;        // the stay's section prefix ("sy" or empty)
  bool ordinary = true;  // an ordinary insurance patient; else the rural scheme
  QString cardNo, insuredId, patientName;
  qint64 settlement = 0;
  QString ruralSendsCard = QStringLiteral("N");  // ZY_XNHBRSFCSICKH
  QString ruralCslx = QStringLiteral("N");       // ZY_XNHCSLX
  QString cslx;                                  // "S" settle now, "M" send the lines (ZY_XNHCSLX "YN")
  QString insuranceStayNo;
  int settlementCount = 0;  // the settlements found less twice the reversed ones
  QString diagCode;
  QString ptbcts = QStringLiteral("0"), crbcts = QStringLiteral("0");
  bool sendRegistrationDept = false;  // SF_YBSFFSGHKSBM "Y"
  bool sendDeptInfo = false;          // YBSendDeptInfo
  QString deptCode, doctorIdNo;
  bool railway = false;
  QString unlistedPrefix = QStringLiteral("990000000000");
  int listRestriction = 1;
  bool insuranceInvoiceCode = false;  // ZY_YBFPBH "Y"
  bool printYBInvoice = false;        // PrintYBInvoice "1"
  QString today;                      // YYYYMMDD
  QByteArray codePage = "GBK";
  // The ID-card number of a doctor by name ("无" when none).
  std::function<QString(const QString& doctorName)> doctorIdCard;
};

struct ChargeRequest {
  insurance::YBRequestFile file{QString()};
  Money relevantTotal, otherTotal;
  int relevantRows = 0;
};

// Builds the request from the grid's rows; a blank 规格 or unit
// becomes "次" in the rows as well.
ChargeRequest BuildChargeRequest(std::vector<ChargeRow>& rows, const ChargeRequestInput& in);

// The settlements of the patient's stay less twice those with a negative total.
int SettlementCount(Database& db, qint64 patient, const QString& inpatientNo);

// The exchange of a charge settled at once: writes the request (into the
// rural folder when `rural`), waits for the reply when `wait`; the reply set,
// or nothing when the request could not be written or the wait did not end
// with OK (the save is then rolled back).
using ChargeExchange =
    std::function<std::optional<insurance::YBExchangeValues>(const insurance::YBRequestFile&, bool rural, bool wait)>;

}  // namespace his::charges
