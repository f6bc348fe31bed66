#pragma once
// TfrmZYSF_ZYYBZDFYFS "医保指定日期费用发送": service half. A rural-scheme
// stay's charges of a chosen period (dates and times) go to the scheme's
// client program as an inpatient charge exchange ([zysf] with the items
// under [zysfmx]). Nothing about the send is recorded: the batch is
// prepared, checked against the listed total and written out.
//
// The cashier's questions and dialogs come first; the batch is prepared and
// the request written in one transaction that ends before the insurer is
// awaited (kept when the request was written, undone otherwise).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_sort.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"
#include "settlement/yb_charge_list_service.h"

namespace his::settlement {

// The search of the list of stays; empty fields do not filter. Dates
// "yyyyMMdd", times "HH:mm:ss"; the period runs from the first moment up to
// the second, that one excluded.
struct PeriodSearch {
  QString inpatientNo, name, ward, bed, operatorName, department;
  QString bedPrefix;  // the ward's bed prefix, put before the bed
  QString fromDate, fromTime = QStringLiteral("00:00:00"), toDate, toTime = QStringLiteral("23:59:59");
};

// One stay with charges in the period: its total and first and last
// charge document.
struct PeriodStay {
  qint64 BRID00 = 0, ZYID00 = 0, RYBQ00 = 0, RZKS00 = 0;
  QString ZYH000, MRN000, FBBH00, YBLB00, YBBRLB, XM0000, XB0000, CSRQ00, RYBQBH, RYBQMC, RZKSBH, RZKSMC;
  QString RYCWH0, CYRQ00, CZYXM0;
  Money HJJE00;
  qint64 QSDJH0 = 0, ZZDJH0 = 0;
};
// In the list's order (ward, inpatient number), or by the title marks of
// its shown columns: 住院号, 病案号, 姓名, 性别, 出生日期, 科室名称, 病区名称,
// 床号, 合计金额.
std::vector<PeriodStay> LoadPeriodStays(Database& db, const PeriodSearch& s,
                                        const QList<std::pair<int, SortMarker>>& marks = {});

// One row of the detail panel: a day's lines of one item.
struct PeriodLine {
  QString CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, BH0000, FPXMMC, GJBM00, GJBM01;
  Money XMDJ00, XMSL00, HJJE00, ZFBL00, ZFJE00, JZJE00;
  qint64 JZDH00 = 0;
};
std::vector<PeriodLine> LoadPeriodLines(Database& db, const PeriodStay& stay, const PeriodSearch& s);

// The patient classes (BRLBMC) in their order, and a stay's own class name
// (empty when it has none).
QStringList PatientClassNames(Database& db);
QString StayClassName(Database& db, const PeriodStay& stay);

enum class PeriodSendResult { Sent, NotWritten, WaitFailed };

class PeriodSend {
 public:
  // Of `hooks` it uses input, chooseDiseases, defaultDiseaseCode, bedDays,
  // wait, showWaitFailure and box.
  PeriodSend(Database& db, insurance::YBExchangeService& exchange, const insurance::YBExchangeSettings& settings,
             insurance::YBExchangeValues& reply, const ChargeListHooks& hooks)
      : db_(db), ex_(exchange), s_(settings), v_(reply), h_(hooks) {}

  // Asks, writes the stay's request of the class `className` and awaits
  // the reply. A request that could not be written has said
  // "医保接口文件生成失败!".
  PeriodSendResult Send(const PeriodStay& stay, const QString& className);

  QString XNHBRSFCSICKH = QStringLiteral("N");  // ZY_XNHBRSFCSICKH
  bool IsRailwayYB = false;                    // no summary sections
  QStringList RequestLines;                    // what the last send wrote
  qint64 Batch = 0;                            // its prepared batch

 private:
  bool WriteRequest(const PeriodStay& stay, const QString& className);

  Database& db_;
  insurance::YBExchangeService& ex_;
  const insurance::YBExchangeSettings& s_;
  insurance::YBExchangeValues& v_;
  const ChargeListHooks& h_;
};

}  // namespace his::settlement
