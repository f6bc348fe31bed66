#pragma once
// The regional scheme's uploads of an insured stay's charges outside a
// settlement: the send of the unsent, unsettled charges up to a cut-off
// (TfrmZYSF_YBBRRQDFS_VKYB_NEW; the older form's send of a date range), the
// upload list's two lists, and the reversal request of one upload.
//
// A send is its own transaction. The cashier's questions and dialogs come
// first; then the stay's unsent documents are locked, the batch prepared and
// the request written, and the insurer is awaited inside that lock (bounded
// as every wait inside work is), so two workstations never upload the same
// documents. The insurer's answer is stored and committed at once; an answer
// that cannot be stored is taken back at the insurer, and the cashier is told
// whether that was confirmed.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_sort.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"
#include "insurance/yb_sequences_service.h"
#include "settlement/yb_group_dialog_service.h"

namespace his::settlement {

// The stay a send uploads and the charge dates it takes.
struct ChargeListStay {
  qint64 ZYID00 = 0, BRID00 = 0;
  QString YBZYH0, ZYH000, YBZXLB;
  QString fromDate;  // the admission date (RYRQ00), or the older form's start date
  QString toDate;    // the cut-off date, or the older form's end date
};

struct ChargeListParams {
  bool older = false;  // the older form: its identity lines, dialogs and owner
  QString XNHBRSFCSICKH = "N", CYJSSFTSSNBBR = "N", XNHCSLX = "N", XNHCSLX_SFRQ = "Y";
  QString YBJKSFJHZHDK = "N", FQDFSSFTCZD = "Y";
};

struct ChargeListHooks {
  std::function<bool(const QString& text, const QString& caption)> ask;  // Yes/No, No the default
  // ShowInputBox: false after Cancel.
  std::function<bool(const QString& prompt, QString* text)> input;
  // The special-disease dialog (TfrmZYSF_InputBox): the chosen codes after
  // OK. `stay` 0: the older form gives none.
  std::function<std::optional<QString>(const QString& centre, qint64 stay)> chooseDiseases;
  std::function<QString(qint64 patient, qint64 stay)> defaultDiseaseCode;
  // TfrmZYSF_InputTS: ordinary and infectious bed days after OK.
  std::function<std::optional<std::pair<QString, QString>>()> bedDays;
  std::function<insurance::YBWaitResult(insurance::YBWaitFailure* heldBack)> wait;  // Timer_ZYSF
  std::function<void(const insurance::YBWaitFailure&)> showWaitFailure;
  std::function<void(const QString&)> log;      // a run-log line
  std::function<void(const QString&)> caption;  // the dialog's caption
  std::function<void(const QString& caption, const QString& text)> box;
  // Takes one upload back at the insurer; 1 when the insurer confirmed.
  std::function<int(const QString& djlsh)> reverseUpload;
};

enum class ChargeListResult { Sent, Failed, Cancelled };

class ChargeListSend {
 public:
  ChargeListSend(Database& db, insurance::YBExchangeService& exchange, insurance::YBExchangeSettings& settings,
                 insurance::YBExchangeValues& reply, const ChargeListParams& params, const ChargeListHooks& hooks)
      : db_(db), ex_(exchange), s_(settings), v_(reply), p_(params), h_(hooks) {}

  ChargeListResult SendChargeList(const ChargeListStay& stay);

  bool IsRailwayYB = false;  // no summary sections
  // What the last send wrote: its lines up to the item lines, and these too
  // where they could not be written in the file's code page as they were read.
  QStringList RequestLines;
  qint64 QSDJH0 = 0, ZZDJH0 = 0;
  bool Rural = false;

 private:
  struct Asked;
  bool Ask(const ChargeListStay& stay, Asked& a);
  bool WriteChargeListRequest(const ChargeListStay& stay, const Asked& a);
  QString Failed(const ChargeListStay& stay, const QString& why) const;

  Database& db_;
  insurance::YBExchangeService& ex_;
  insurance::YBExchangeSettings& s_;
  insurance::YBExchangeValues& v_;
  const ChargeListParams& p_;
  const ChargeListHooks& h_;
};

// ---- the upload list (TfrmZYSF_ShowBRXX00_VKYB_NEW) and the send records ----

struct UploadListFilter {
  QString ward;                // kAllWards or a ward's name
  QString text;                // the search text, trimmed
  int by = 0;                  // 0 inpatient number, 1 name, 2 bed
  QString bedPrefix;           // the ward's bed prefix
  QString centre = QStringLiteral("-1");  // unsent list: "-1" every centre
  QString cutoff;              // unsent list: "yyyyMMdd"
  QString from, to;            // sent list: send dates "yyyyMMdd"
  bool datesAlways = false;    // the send records: the dates filter every search
  // The upload list's title marks, by the shown columns of its grid.
  QList<std::pair<int, SortMarker>> marks;
};

struct UnsentStay {
  qint64 ZYID00 = 0, BRID00 = 0;
  QString BMMC00, RYCWH0, ZYH000, RYZD00, RYZDMC, XM0000, XB0000, CSRQ00, RYRQ00, RYSJ00, YBZYH0, YBZXLB;
  QString MRN000;
  Money WFSJE0;
};
std::vector<UnsentStay> LoadUnsentStays(Database& db, const UploadListFilter& f);

struct SentUpload {
  qint64 ZYID00 = 0, BRID00 = 0, QSDJH0 = 0, ZZDJH0 = 0;
  QString BMMC00, RYCWH0, ZYH000, MRN000, XM0000, XB0000, YBZXLB, SFXNH0, YBKH00, YBID00;
  QString YBFSDH, FSRQ00, FSSJ00;
  Money ZFJE00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ;
  QString CXBZ01;  // '0' valid, '1' reversed
  QString CXBZ00() const { return CXBZ01 == "1" ? QStringLiteral("被冲消") : QStringLiteral("正常"); }
};
// The uploads of stays in hospital; the upload list orders them by stay and
// number, newest first, the send records by bed and send time.
std::vector<SentUpload> LoadSentUploads(Database& db, const UploadListFilter& f);

// The older form's picker: insured stays in hospital with unsent,
// unsettled charges dated from `from` to `to`, by bed; `rural` false leaves
// out the rural category "@".
struct OlderPickerFilter {
  QString ward, text;
  int by = 0;  // 0 inpatient number, 1 name, 2 bed (no ward prefix)
  bool rural = true;
  QString from, to;
};
std::vector<UnsentStay> LoadOlderPickerStays(Database& db, const OlderPickerFilter& f);

struct UnsentItem {
  QString GJBM00, XMMC00, XMGG00, XMDW00, FPXMMC;
  Money XMDJ00, XMSL00, HJJE00, ZFBL00;
};
// The stay's unsent, unsettled lines summed by item.
std::vector<UnsentItem> LoadUnsentItems(Database& db, qint64 stay);

// Whether a document of the upload's range is settled.
bool UploadRangeSettled(Database& db, qint64 stay, qint64 first, qint64 last);
// The stay's open uploads sent after the given one, whatever a list shows.
int CountLaterUploads(Database& db, qint64 stay, const QString& upload);

// The reversal request of YBReplyCxdjh for YBReplyCardNo/YBReplyId: its own
// section prefix and folders. `maternityRealTime`: the send records' writer,
// which takes "生育实时刷卡住院" for a maternity stay too.
bool WriteReversalRequest(Database& db, insurance::YBExchangeService& exchange,
                                const insurance::YBExchangeSettings& settings, insurance::YBExchangeValues& v,
                                const QString& ruralFlag, bool withoutPrefix, bool maternityRealTime);

}  // namespace his::settlement
