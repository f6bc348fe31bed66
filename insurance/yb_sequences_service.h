#pragma once
// Two exchange sequences several forms share: the insurance card swipe at
// admission, and the reversal of a stay's open uploads. The cycle's steps
// (writing, waiting, asking) come in as functions, so the sequences run on
// any exchange; the session's versions are in yb_sequences.h.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"

namespace his::insurance {

struct YBCycle {
  std::function<bool(const QString& operation, const QString& stayId, const QString& flag, const QString& kind)> write;
  std::function<YBWaitResult(const QString& timer)> wait;
  std::function<void()> clear;
  std::function<bool(const QString& text, const QString& caption)> ask;
  std::function<bool(const QString& prompt, QString* text)> input;
  std::function<void(const QString& caption, const QString& text)> notice;
  // Points the insurance folder at the railway client's (true) or back.
  std::function<void(bool railway)> pointRailway;
};

struct SwipeSettings {
  QString paramSFXMYBJK = "N";  // ZY_SFXMYBJK: ask for work-injury patients first
  bool hasRailwayYB = false;    // the railway insurance category exists
  // Set when the caller already knows whether the patient is a railway one
  // (his insurance category): the folder is pointed without asking.
  std::optional<bool> railwayPatient;
};

// True unless the swipe's wait ended with Cancel (or nothing was sent).
bool SwipeYBCardForAdmission(YBExchangeValues& v, const YBCycle& cycle, const SwipeSettings& s);

// Reverses the stay's valid uploads tied to its unsettled charges or to the
// settlement, newest sent first. True when all are reversed; on any failure
// the caller's open transaction is rolled back and the result is false.
bool ReverseYBUploads(Database& db, YBExchangeValues& v, const YBCycle& cycle, const QString& cardNo,
                      qint64 settlementNo, qint64 stayId);

// Which uploads of a stay a reversal takes back and how. Uploads are taken
// newest sent first (send date and time; the upload numbers are the
// insurer's and say nothing about order).
struct UploadReversal {
  QString cardNo, insuredId, ruralFlag;
  qint64 stayId = 0, settlementNo = 0;
  QString uploadNo = QStringLiteral("0");  // "0": every open upload of the stay
  bool settledToo = false;   // also uploads whose charges another settlement took
  QString sentFrom;          // only uploads sent on or after this date (empty: all)
  QString cutoff;            // ZY_YBCXJZRQ: nothing on or before it is reversed (empty: no check)
  bool tellInsurer = true;   // false: marked reversed here only
  // Each reversal frees its charge documents for a new upload and is
  // committed at once, so one the insurer confirmed stays reversed whatever
  // follows. Without it the caller commits, and an unanswered reversal may be
  // confirmed by the cashier as done at the insurer.
  bool releaseDocuments = false;
  // Writes the reversal request of YBReplyCxdjh; empty: the cycle's writer.
  std::function<bool()> write;
  // The cut-off refusal; empty: the cycle's notice.
  std::function<void(const QString& text)> warning;
};
// The stay's uploads the reversal takes, in the order it takes them.
QStringList UploadsToReverse(Database& db, const UploadReversal& r);
// The cut-off refusal naming the uploads and settlements on or before
// r.cutoff; empty when there are none.
QString UploadReversalCutoffText(Database& db, const UploadReversal& r);
bool ReverseUploads(Database& db, YBExchangeValues& v, const YBCycle& cycle, const UploadReversal& r);

}  // namespace his::insurance
