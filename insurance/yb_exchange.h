#pragma once
// The exchange with the insurance client programs. The system and a client
// program talk only through two text files in an exchange folder: the system
// writes request.txt, the client answers with reply.txt. Every insurance
// operation is one cycle:
//
//   ClearYBReplyFields();                 // the reply set starts empty
//   YB().YBReplyCardNo = ...;             // request values the caller owns
//   if (!WriteYBRequestFile("住院登记_刷卡", "", "", "")) { ...own message...; return; }
//   switch (WaitForYBReply("Timer_ZYSK")) { ... }   // the modal wait window
//   ... read YB().YBReplyId, YB().YBReplyName ...
//
// Requests whose lines a caller builds itself (card reading, settlement
// charges, uploads) go through YBRequestFile, which gives them the same
// framing, the same refusals and the same stale-reply protection.
//
// Files are CR LF text in the exchange code page (Login.INI [YBJK] CODEPAGE,
// GBK unless set); a value the code page cannot carry, or one holding a line
// break, is refused with a message naming it instead of being written.
//
// The free functions here work on the session: its connection, its exchange
// folders and parameters, and the one program-wide reply set YB(). The
// service behind them (yb_exchange_service.h) takes all of these as values.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "core/devices/peer_library.h"
#include "core/db/money.h"

namespace his::insurance {

// Exchange kinds: "" default, "0" ordinary, "1" maternity interface,
// "2" work-injury interface, "3" the third folder (BJExchangeDir).
inline const QString kKindThirdFolder = QStringLiteral("3");

// The program-wide reply set and the request values that callers set before
// writing. Texts unless noted; amounts are exact Money.
struct YBExchangeValues {
  // --- reply values (keys of reply.txt) ---
  QString YBReplySuccess;        // success
  QString YBReplyError;          // error
  QString YBReplyCardNo;         // cardno
  QString YBReplyId;             // id0000
  QString YBReplyName;           // xming0, "?" stored as "*"
  QString YBReplySex;            // xbie00
  QString YBReplyAge;            // brnl00
  QString YBReplyEmployer;       // dwmc00
  QString YBReplyCardState;      // icztmc
  QString YBReplyWorkStatus;     // gzztmc
  QString YBReplyDqmc;           // dqmc00
  QString YBReplyBranchCentre;   // fzxmc0
  QString YBReplyXzqh;           // xzqh00
  QString YBReplyValid;          // valid0
  QString YBReplyAccountBalance; // grzhye
  QString YBReplyCxlsh;          // cxlsh0 (kept by clearing)
  QString YBReplySfrq;           // sfrq00
  QString YBReplySfsj;           // sfsj00, completed to HH:MM:SS
  QString YBReplyCxdjh;          // cxdjh0
  QString YBReplyCfxms;          // cfxms0
  QString YBReplyDjlsh;          // djlsh0
  QString YBReplyBckbcs;         // bckbcs
  QString YBReplyRyrq;           // ryrq00
  QString YBReplyRysj;           // rysj00
  QString YBReplyRyksmc;         // ryksmc
  QString YBReplyRylb;           // rylb00
  QString YBReplyZylsh = "0";    // zylsh0, "0" when empty
  bool YBReplyZylshGiven = false;  // the reply itself carried a serial
  QString YBReplyCyrq;           // cyrq00
  QString YBReplyCysj;           // cysj00
  QString YBReplyBndjyy;         // bndjyy
  QString YBReplyPtbcts;         // ptbcts
  QString YBReplyCrbcts;         // crbcts
  QString YBReplyFsrq;           // fsrq00 (kept by clearing)
  QString YBReplyFssj;           // fssj00 (kept by clearing)
  QString YBReplyJspc;           // jspc00 (kept by clearing)
  QString WorkInjuryRegNo;       // gsdjh0 (kept by clearing; also typed at a work-injury swipe)
  QString YBReplyBjjbie = "04";  // bjjbie
  QString YBReplyCsrq;           // csrq00
  QString YBReplyDbzbm;          // dbzbm0
  QString YBReplyDblb;           // dblb00
  QString YBReplyDblbmc;         // dblbmc
  Money YBReplyZhzfe, YBReplyGrzfe, YBReplyJjzfe, YBReplyBcbxf;
  bool YBReplyBcbxfGiven = false;  // the reply itself carried bcbxf0
  QStringList YBReplyAmountsGiven;  // the amount keys the reply itself carried
  Money YBReplyDbzhzf, YBReplyDbgrzf, YBReplyDbjjzf;
  Money YBReplyGsjjzf, YBReplyGszfje, YBReplyFgsfy;  // kept by clearing
  Money YBReplyBjjjzf, YBReplyGwybz, YBReplySybxzf, YBReplyFybfy;
  Money YBReplyYlzfje, YBReplyCfdxje, YBReplySbzfe, YBReplyBjzfe, YBReplyMxzje;
  // The configured amounts (1 to 50) and texts (1 to 8); index 0 unused.
  std::array<Money, 51> YBReplyAmounts{};
  std::array<QString, 9> YBRemarks{};  // kept by clearing
  // Item totals of a "[zysf]" reply with item blocks.
  Money YBReplyYpwqzf, YBReplyXmwqzf, YBReplyYpbfzf, YBReplyXmbfzf;

  // --- request values the callers set ---
  QString YBDiagCode;  // cleared by clearing
  QString YBRequestZyqsrq, YBRequestZyjzrq;
  QString YBRequestBqbm01, YBRequestBqbm02, YBRequestBqbm03;
  QString YBRequestCyztlx, YBRequestCyzd, YBRequestZycwh;
  QString YBRequestCslx;
  QString YBRequestSfzhao;
  QString YBRequestThirdZylsh;
  QString YBDeptCode, YBDoctorIdNo;
  bool YBSendDeptInfo = false;
  // The scheme's send type (GetYBSendType) that picks the field map's flag.
  QString YBSendKind;
  QString YBRuralNameDefault;

  // The result text of the last pre-settlement or daily-bill wait.
  QString YBFailText;

  // --- this cycle: where and when the request was written. A reply counts
  // only when it was written after the request (stale replies are never read).
  QDateTime requestWrittenAt;
};

// The program's one reply set.
YBExchangeValues& YB();

// ---- one exchange cycle on the session ----

// Writes request.txt of an operation of the operation table (stay id as text,
// empty without a stay; the rural-cooperative flag "1" or anything; the
// exchange kind). False after a refusal the function has already shown.
bool WriteYBRequestFile(const QString& operation, const QString& stayId, const QString& ruralFlag,
                        const QString& kind);
// Reads reply.txt of the operation into YB() (the outcome is YBReplySuccess).
void ReadYBReplyFile(const QString& operation, const QString& kind);
// The error a reply of another section than the operation's is read with.
inline const QString kYBReplyWrongSectionText = QStringLiteral("医保接口文件类型不对！");
// Stores one key and value line into YB().
void ParseYBReplyLine(const QString& line);
// True when this cycle's reply of the kind's folder is complete.
bool IsYBReplyReady(const QString& operation, const QString& kind);
// Why this cycle's reply file of the kind can never be read (see
// YBExchangeService::UnreadableYBReply); empty while it still may.
QString UnreadableYBReply(const QString& kind);
// Resets YB() except the values the exchange keeps between cycles.
void ClearYBReplyFields();

// How a wait ended. Supervisor: a supervisor with the right ended a hanging
// wait with F5; the reply set is empty and the caller must not go on as if
// the operation had been answered.
enum class YBWaitResult { Ok, Cancel, EndedBySupervisor };

struct YBWaitOptions {
  QString kind;              // exchange kind ("3": third folder)
  QString swipeOperation;    // Timer_SFSK: the swipe waited for
  QString newbornOperation;  // TimerComn: "0", "0.0", "1", "1.1"
  qint64 stayId = 0;         // Timer_ZYSFYJS: the stay pre-settled
  QString inpatientNo;       // shown in the daily-bill result text
};

// The dialog a failed wait would have shown.
struct YBWaitFailure {
  QString caption, message, detail;
};

// Shows the wait window "正在与医保接口交换数据" modally with one timer of
// the wait table enabled ("Timer_ZYSK", "Timer_RYDJ", "Timer_ZYSF", ...).
// Polls every 100 ms. Outside a write transaction the wait has no time-out.
// While the session holds uncommitted writes, other workstations wait for
// them: the wait then ends after PeerWaitInWorkMs() with a Cancel and
// PeerWaitText in YBReplyError, and with heldBack given, its failure dialog
// is kept there for the caller to show once its work is rolled back (a
// dialog must not hold the write lock either).
YBWaitResult WaitForYBReply(const QString& timerName, const YBWaitOptions& options = {},
                            YBWaitFailure* heldBack = nullptr);

// How long a peer's reply is awaited inside a write transaction:
// Login.INI [MAIN] PEERWAIT seconds, 5 unless set (1 to 3600; another value
// is not taken).
using his::PeerWaitInWorkMs;
// The operator's text of a wait that this bound ended.
QString PeerWaitText(int ms);

// ---- requests whose lines the caller builds ----

// The framing every request shares: line 1 the section, line 2
// "request=TRUE" (or a caller's own second line), then key and value lines
// and further sections. Values are written as given (no trimming).
class YBRequestFile {
 public:
  explicit YBRequestFile(const QString& section, const QString& requestLine = QStringLiteral("request=TRUE"));
  YBRequestFile& add(const QString& key, const QString& value);
  YBRequestFile& addLine(const QString& line);      // a whole line (key=value or a bare value)
  YBRequestFile& addSection(const QString& section);  // "[name]" or "name"
  const QStringList& lines() const { return lines_; }

 private:
  QStringList lines_;
};

// Deletes reply.txt and request.txt in every exchange folder of the session,
// then writes the request into `folder` as request.txt in the exchange code
// page and marks the start of this cycle. False after a refusal it has shown:
// an old file that cannot be deleted ("… 无法删除 …"), a value that the code
// page cannot carry or that holds a line break, a file that cannot be written.
bool SaveYBRequest(const YBRequestFile& request, const QString& folder);

// The session's exchange folders (paths without a trailing separator).
QString YBExchangeDir();
QString NHExchangeDir();
QString BJExchangeDir();

}  // namespace his::insurance
