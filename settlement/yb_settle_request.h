#pragma once
// The settlement request to the insurer (request.txt of 住院收费_住院收费 or
// its pre-settlement): the charges being settled, prepared by the schema as a
// numbered batch of lines (BM_ZYCFMX_TEMP00, BM_ZYCF00_TEMP00), or the
// regional scheme's unsent range, read once straight from the charge lines
// (no later step reads its lines, so no batch is written for it; its number
// is drawn all the same), written with the exchange's framing into the
// folder of the stay's scheme.
//
// One request per click: RequestCount, which the settlement and
// pre-settlement buttons set to 0, lets a second call of the same click write
// nothing. The writer leaves the batch, its number and the request's figures
// in the request state for the engine that reads the reply.
//
// The writer sends no Commit and no RollBack: the caller's work decides.

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange_service.h"
#include "insurance/yb_field_map.h"
#include "settlement/settle_lookups.h"

namespace his::settlement {

// Which charges of a stay one request (or batch of prepared lines) carries.
struct YBBatchRange {
  qint64 stay = 0;
  qint64 firstDoc = 0, lastDoc = 0;  // both 0: every document
  qint64 settlement = 0;             // JZDH00; 0 the unsettled documents
  QString fromDate, toDate;          // CZRQ00 limits; empty or "0": none
  QString owner;                     // "全部"/empty, "母亲" or a baby's name
  bool unsentOnly = false;           // documents no valid upload carries
  qint64 splitDocument = 0;          // only the lines a single-disease split document copies
};

// The owner condition of a range on a charge document's YEXM00 (`alias` the
// document's), the baby's name bound into `binds`.
QString YBOwnerCondition(const QString& owner, const QString& alias, Binds& binds);

// The prepared line of each charge line of a range, as a batch of prepared
// lines holds it (BM_ZYCFMX_TEMP00 but its number): the columns, the
// expression of each, and the tables and conditions they are read from
// (alias d the document, a the line), the range bound into `binds`. The
// schema's batch procedures insert these lines; the regional upload reads
// them straight into its request. Only the `wanted` columns are read (empty:
// all of them), the others are null and the tables only they need are left
// out.
struct YBPreparedLinesSql {
  QStringList columns, expressions;
  QString from;
};
// With `itemsApart` the catalogue is not joined: XMBH00 is the item's
// number and the columns read from the catalogue are null, for the reader to
// fill from the batch's items read at once (YBLineItemsOf).
YBPreparedLinesSql YBPreparedLinesOf(Engine engine, const YBBatchRange& range, Binds& binds,
                                     const QStringList& wanted = {}, bool itemsApart = false);
// A range's prepared lines read straight into a request's item lines by the
// field map of `sendKind`, in document and line order, with their item
// totals: what a batch of them would give, `batch` the number a line's
// ID0000 carries, without the batch being written. With `codePage` the lines
// come encoded in it (see YBBatchLines).
insurance::YBBatchLines ReadYBRangeLines(Database& db, const YBBatchRange& range, const QString& sendKind,
                                         qint64 batch, bool withDate, const QByteArray* codePage = nullptr);
// The items of the rows' `column` (their numbers) gathered into `items`
// and their catalogue values read at once, place by place (PostgreSQL; one
// the catalogue lacks is left unknown); the rows are back before the first.
// `itemsOf`, when given, is a select of the rows' item numbers (bound by
// `itemsBinds`) that the catalogue's read may run again.
void YBLineItemsOf(Database& db, RowCells& rows, int column, insurance::YBLineItems& items,
                   const QString& itemsOf = {}, const Binds& itemsBinds = {});

// The settlement form's values the writer reads.
struct YBSettleRequestStay {
  qint64 ZYID00 = 0, BRID00 = 0;
  QString YBZYH0, BJZYH0;
  QString YBKH00, YBID00;  // written untrimmed
  QString SFXNH0, YBMC00, CSLX00, FBBH00;
  QString ProvincialRural;
  qint64 QSDJH0 = 0, ZZDJH0 = 0, JZDH00 = 0;  // the run's first and last document, its settlement
  QString inpatientNo;  // edZYH000
  QString patientName;  // edBRXM00
  QString ownerText = QStringLiteral("全部");  // CBMYXM00, trimmed
};

// The program-wide values the writer reads.
struct YBSettleRequestContext {
  QString DBZCode, DBZChosenCode, YBDiagCode, SpecialDiseaseCodes;
  QString YBRequestSfzhao, YBDeptCode, YBDoctorIdNo, YBSendKind;
  bool IsRailwayYB = false;
  QString PrintYBInvoice;  // "1": the insurer's client prints no invoice
  int BillState = -1;      // 0 or more: the electronic-bill interface is on
};

// The switches of the request, read at start-up unless noted.
struct YBSettleRequestParams {
  QString XNHBRSFCSICKH = "N";       // ZY_XNHBRSFCSICKH
  QString XNHCSLX = "N";             // ZY_XNHCSLX
  QString XNHBRYJSSFSYXJKBZ = "N";   // ZY_XNHBRYJSSFSYXJKBZ
  QString SFFSDBZBM0 = "Y";          // ZY_SFFSDBZBM0
  QString YBSFFSGHKSBM = "N";        // SF_YBSFFSGHKSBM
  QString CYJSSFTSSNBBR = "N";       // ZY_CYJSSFTSSNBBR
  QString YBBRCYJSSFBCWJ = "N";      // ZY_YBBRCYJSSFBCWJ
  QString ZYYBYJSXJKSFQY = "N";      // the form's copy, read when shown
  QString XNHCSLX_SFRQ = "Y";        // ZY_XNHCSLX_SFRQ, read at each use
  QString hospitalId;                // the configured hospital
  QStringList hospitalsWithoutDBZLine;  // hospitals that send no "dbzbm0="
  DiagCodeParams diag;
};

// What the writer keeps on the form between its calls and hands to the
// engine.
struct YBSettleRequestState {
  int RequestCount = 0;
  QString PreSettleFlag = QStringLiteral("0");
  Money SentDetailTotal;  // 0: no settlement request was sent
  QString DetailBatchId;
  qint64 RequestBatchId = 0;  // also CurInpatient's
  QString BQBM00Value;
  QString RequestSerial;  // the stay id, "-", the stay's settlement rows
  QString Bcsfcs;         // the number of this settlement within the stay
  // The unsent range of the regional upload.
  qint64 UploadQSDJH0 = 0, UploadZZDJH0 = 0;
  QString UploadQSRQ00 = QStringLiteral("0"), UploadZZRQ00 = QStringLiteral("0");
  // The bed days typed before the exchange.
  QString OrdinaryBedDays = QStringLiteral("0"), InfectiousBedDays = QStringLiteral("0");
  // The single-disease amounts of the request (set when DBZCode is given).
  bool DBZAmountsSet = false;
  Money DBZQuotaAmount, DBZHospitalPart;
  QString Folder;  // where request.txt was written
};

// What the writer shows. `errorBox` refuses, `notice` is a plain box after
// which the request is still written, `dialog` the failed preparation.
struct YBSettleRequestUi {
  std::function<void(const QString&)> errorBox;
  std::function<void(const QString&)> notice;
  std::function<void(const QString& caption, const QString& message, const QString& detail)> dialog;
};

// The ledger row of a request sent (state 0), by the caller's settlement type.
using YBLedgerRowWriter = std::function<void(const QString& settleType)>;

class YBSettleRequestWriter {
 public:
  YBSettleRequestWriter(Database& db, insurance::YBExchangeService& exchange,
                        const insurance::YBExchangeSettings& settings, const YBSettleRequestParams& params,
                        const YBSettleRequestUi& ui, YBLedgerRowWriter ledger = {});

  // variant "1": the unsent range of the regional upload; settleType "0",
  // "1", "3", or "-1" (no settlement: a pre-settlement).
  bool WriteYBSettleRequest(const QString& variant, const QString& settleType, const YBSettleRequestStay& stay,
                            const YBSettleRequestContext& ctx, YBSettleRequestState& state);
  // One part of a single-disease settlement split in two: part "0" the
  // disease's split document, "1" the rest (its serial ends "-1"), each its
  // own batch (SP_ZY_YBJK00_FJ0000) and request; ctx.DBZCode is the code the
  // part goes with (none for the rest). Unlike the whole stay's request, a
  // card-insured patient's carries no serial and nothing is checked for
  // approvals first.
  bool WriteDBZSettleRequest(const QString& part, qint64 document, const QString& settleType,
                           const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                           YBSettleRequestState& state);
  // The health-care request for the third client.
  bool WriteBJSettleRequest(const QString& variant, const QString& settleType, const YBSettleRequestStay& stay,
                            const YBSettleRequestContext& ctx, YBSettleRequestState& state);

  // A card-insured stay (card number differs from the insured id and the
  // scheme is not the rural one); every other stay is rural.
  static bool IsCardInsured(const YBSettleRequestStay& stay);

 private:
  struct Count {
    int zjl = 0, cxjl = 0;
  };
  Count SettlementCount(const YBSettleRequestStay& stay);
  bool PrepareBatch(const QString& variant, bool check, const YBSettleRequestStay& stay,
                    const YBSettleRequestContext& ctx, YBSettleRequestState& state);
  QString Section(const QString& name) const;
  // The section of a settlement request, or of its pre-settlement.
  QString SettleSection(const YBSettleRequestStay& stay, const YBSettleRequestState& state) const;
  // The request's closing lines, written into its scheme's folder (and its
  // copy logged when asked); the lines go into the state.
  bool SaveSettleRequest(insurance::YBRequestParts& request, const YBSettleRequestStay& stay,
                         const YBSettleRequestContext& ctx, YBSettleRequestState& state);
  void AppendRuralIdentity(QStringList& l, const YBSettleRequestStay& stay, bool withSerial,
                           const YBSettleRequestState& state);
  bool AppendBody(insurance::YBRequestParts& request, bool bj, bool upload, const YBSettleRequestStay& stay,
                  const YBSettleRequestContext& ctx, YBSettleRequestState& state, const QString& itemSection);
  // The upload's unsent range read as a batch's lines, with its item totals
  // (`encoded`: in the exchange's code page).
  insurance::YBBatchLines ReadUploadLines(const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                                          const YBSettleRequestState& state, bool withDate, bool encoded);
  QString ItemSection(const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                      const YBSettleRequestState& state) const;

  Database& db_;
  insurance::YBExchangeService& exchange_;
  const insurance::YBExchangeSettings& s_;
  const YBSettleRequestParams& p_;
  const YBSettleRequestUi& ui_;
  YBLedgerRowWriter ledger_;
};

}  // namespace his::settlement
