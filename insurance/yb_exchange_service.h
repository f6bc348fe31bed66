#pragma once
// The exchange-file protocol apart from the session: the request writer with
// its table of operations, the reply reader and line parser, the readiness
// test, clearing and the exchange logs. It takes the database, the exchange
// settings, the reply set and the questions it may ask as values, so tests run
// it on any folder and engine.
//
// What the protocol refuses to do (each is shown through the asker):
// - write a request while an old request.txt or reply.txt of any exchange
//   folder cannot be deleted: a stale reply would be read as this one's;
// - write a value that the exchange code page cannot carry or that holds a
//   line break: either would change the file's shape;
// - read a reply.txt older than this cycle's request, or of another section.
// Reply values reach SQL only as bound values; log names made of reply values
// stay inside the log folder.

#include "core/base/code_page.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QByteArrayView>
#include <initializer_list>
#include <array>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"

namespace his::insurance {

// What the protocol reads from Login.INI and the system parameters.
struct YBExchangeSettings {
  QString ybDir;          // YBExchangeDir (the folder in use)
  QString nhDir;          // NHExchangeDir
  QString bjDir;          // BJExchangeDir
  QString interfaceKind;  // YBInterfaceKind, lower-cased
  QByteArray codePage = "GBK";
  QString programDir;     // the exchange logs' parent folder
  QString hospitalId;     // the configured hospital (SiteIdCopy)
  bool paramSFQZGSYB = false;          // ZY_SFQZGSYB
  QString paramGSSYJKQY = "Y";         // ZY_GSSYJKQY
  QString paramSFXMYBJK = "N";         // ZY_SFXMYBJK
  QString paramXNHCSLX = "N";          // ZY_XNHCSLX
  QString paramXNHBRSFCSICKH = "N";    // ZY_XNHBRSFCSICKH
  QString paramNHBRSFMRXM = "N";       // ZY_NHBRSFMRXM
  QString paramNHBRSFFSCYDJRQ = "N";   // ZY_NHBRSFFSCYDJRQ (upper-cased)
  QString paramYBSFFSGHKSBM = "N";     // SF_YBSFFSGHKSBM
  QString paramYBBRCYJSSFBCWJ = "N";   // ZY_YBBRCYJSSFBCWJ: keep exchange logs
  bool paramSFHHXMMX = false;          // ZY_SFHHXMMX: settlement replies carry item blocks
  QString paramXNHFZXMC = "N";         // ZY_XNHFZXMC
  QString paramRYDJSFFSZDBM = "N";     // ZY_RYDJSFFSZDBM
  QString paramRYLBMC = "N";           // Login.INI [OTHER] RYLBMC
  QString paramRYLBSFFSBM = "N";       // ZY_RYLBSFFSBM
  QString paramSFQYSYJK = "0";         // ZY_SFQYSYJK
  QString paramCYZTLXSFFSBM = "0";     // ZY_CYZTLXSFFSBM
  QString paramYBNDJSLXJZRQ = "0,0";   // ZY_YBNDJSLXJZRQ
  QString paramYBZYHWLXZ = "Y";        // ZY_YBZYHWLXZ
  QString paramYBSFFSYYTS = "0";       // ZY_YBSFFSYYTS
  QString paramNHCYSFCXSRZD = "N";     // ZY_NHCYSFCXSRZD
  QString paramSFCSSYFMBQBM = "N";     // ZY_SFCSSYFMBQBM
  // How long a reply file that cannot be read as a reply (empty, cut off,
  // not text) may stay unchanged before the exchange gives up on it: Login.INI
  // [YBJK] REPLYWAIT, in seconds.
  int replyWaitMs = 30000;
  std::array<QString, 51> amountKeys{};  // YBReplyAmountKeys
  std::array<QString, 9> remarkKeys{};   // YBRemarkKeys
};

// The questions and messages of the protocol. The defaults (yb_exchange.cpp)
// go through the message presenter and the certificate dialog.
struct YBExchangeAsker {
  std::function<bool(const QString& text, const QString& caption)> askYesNo;
  // The one-line input box (initial text, trimmed answer); false after Cancel.
  std::function<bool(const QString& prompt, const QString& initial, QString* text)> input;
  // ShowChoiceInputBox: "text;caption" after OK, empty after Cancel.
  std::function<bool(const QString& prompt, const QString& first, const QString& second, QString* result)> choice;
  // A message box with a caption.
  std::function<void(const QString& caption, const QString& text)> notice;
};

// One row of the writer's operation table.
struct YBOperation {
  QString name;      // the operation name, compared exactly
  QString logLabel;  // "[rydj]"; empty: the operation name is the label
  QString replySection;  // base name of the expected reply section ("rydj")
  bool replyPrefixed = false;  // the reply section carries YBInterfaceKind
};
// The operation the writer or the reader knows by that name; nullptr when none.
const YBOperation* FindYBOperation(const QString& name);
// Every operation of the writer's table, in its order.
QStringList YBWriterOperations();

// The section of a reply the reader expects for the operation, "[...]".
QString ExpectedYBReplySection(const QString& operation, const QString& interfaceKind);

// A request some of whose lines come already in the file's code page (the
// item lines of a long stay's upload, written straight from the charges):
// the lines, those bytes (each line ended by CR LF), the closing lines.
struct YBRequestParts {
  QStringList head;
  QByteArray encoded;
  QStringList tail;
};

class YBExchangeService {
 public:
  YBExchangeService(Database& db, const YBExchangeSettings& settings, YBExchangeValues& values,
                    const YBExchangeAsker& asker);

  bool WriteYBRequestFile(const QString& operation, const QString& stayId, const QString& ruralFlag,
                          const QString& kind);
  void ReadYBReplyFile(const QString& operation, const QString& kind);
  void ParseYBReplyLine(const QString& line);
  bool IsYBReplyReady(const QString& operation, const QString& kind);
  // The failure of a reply file of this cycle that is not ready and cannot
  // become a reply (empty, cut off before its readiness line ends, not text,
  // or never marked ready: "reply=FALSE"), once it has stayed unchanged for
  // replyWaitMs; empty while the file is missing, may still be being written
  // or is a reply.
  QString UnreadableYBReply(const QString& kind);
  void ClearYBReplyFields();

  // The shared framing: deletes the old files of all folders, refuses values
  // the file cannot carry, writes the request, marks the cycle's start.
  bool SaveRequest(const QStringList& lines, const QString& folder);
  bool SaveRequest(const YBRequestParts& request, const QString& folder);
  // The folder of the reply file for a kind (see the reader); empty when none.
  QString ReplyFile(const QString& kind) const;

  void LogYBRequest(const QStringList& lines, const QString& folder, const QString& label,
                    const QString& extra, const QString& patientName);
  void LogYBRequest(const YBRequestParts& request, const QString& label, const QString& extra,
                    const QString& patientName);
  void LogYBReply(const QString& folder, const QString& section, const QString& patientName,
                  const QString& number);

  // The section prefix S of the writer ("sy" or empty) for a stay (or, with
  // no stay, the newest stay of the reply's card).
  QString ComputeSectionPrefix(const QString& stayId);
  // The log folder of this month (server date); empty when it cannot be made.
  QString LogFolder();
  // A reply value made safe as part of a log file name.
  static QString SafeNamePart(const QString& text);

 private:
  // A request's lines in the code page; nullopt, the cashier told which
  // value, where one would change the file's shape or cannot be carried.
  std::optional<QByteArray> EncodeRequestLines(const QStringList& lines);
  // The request's bytes, one chunk after another, written into the folder,
  // its old files gone first.
  bool WriteRequest(std::initializer_list<QByteArrayView> chunks, const QString& folder);
  void LogYBRequestData(const QByteArray& data, const QString& label, const QString& extra,
                        const QString& patientName);
  bool isRural(const QString& flag) const;
  QString section(const QString& prefixP, const QString& name) const;
  QStringList buildLines(const QString& operation, const QString& stayId, const QString& flag,
                         const QString& kind, const QString& prefixS, bool* known);
  void appendIdentityA(QStringList& l, const QString& stayId, bool rural);
  void appendIdentityB(QStringList& l, const QString& stayId, bool rural);
  void appendDischargeDates(QStringList& l, const QString& stayId, const QString& flag, bool rural,
                            QString* actualDate, QString* actualTime);
  QString admissionCategoryCode(const QString& name, const QString& stayId);
  QString dischargeOutcomeCode(const QString& stayId);
  bool recordCardState();
  QString replyLogNumber(const QString& operation);
  bool readItemTotals(QStringList rest);
  // Notes the first reply value that is no amount; the reply then fails.
  void refuseReplyAmount(const QString& key, const QString& value);
  QString replyFault_;

  Database& db_;
  const YBExchangeSettings& s_;
  YBExchangeValues& v_;
  const YBExchangeAsker& ask_;
};

using his::CutToBytes;
using his::EncodeExactly;

}  // namespace his::insurance
