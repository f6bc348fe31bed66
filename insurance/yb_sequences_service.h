#pragma once
// Two exchange sequences several forms share: the insurance card swipe at
// admission, and the reversal of a stay's open uploads. The cycle's steps
// (writing, waiting, asking) come in as functions, so the sequences run on
// any exchange; the session's versions are in yb_sequences.h.

#include <QString>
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
// settlement, newest first. True when all are reversed; on any failure the
// caller's open transaction is rolled back and the result is false.
bool ReverseYBUploads(Database& db, YBExchangeValues& v, const YBCycle& cycle, const QString& cardNo,
                      qint64 settlementNo, qint64 stayId);

}  // namespace his::insurance
