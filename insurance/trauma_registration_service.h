#pragma once
// The trauma registration of insured stays: a stay caused by an injury needs
// a written account of the injury (外伤情况, at most 200 bytes in the GBK
// code page) before the insurer pays, and the discharge checks refuse a stay
// with an injury diagnosis that has none. The insured stays are listed with
// their registration; texts are registered for stays without one and changed
// for stays that have one, each save one transaction.
// No widgets: the window collects the texts and shows what comes back.
#include <QDate>
#include <QString>
#include <vector>

#include "core/db/database.h"

namespace his::insurance {

// The longest injury text, in GBK bytes.
constexpr int kTraumaTextBytes = 200;
// The text's length in bytes of the GBK code page.
int GbkByteLength(const QString& text);
// "已使用 n 字节,剩余 200-n 字节！"
QString TraumaCounterText(const QString& text);
// "字节长度为n,超过200字节,无法保存！" for a text too long, else empty.
QString TraumaLengthRefusal(const QString& text);

// The filter's choices, in the order of its list.
enum class TraumaListed { All = 0, Registered = 1, Unregistered = 2 };
inline const QStringList kTraumaListedTexts = {QStringLiteral("全部"), QStringLiteral("已登记"),
                                               QStringLiteral("未登记")};

struct TraumaQuery {
  TraumaListed listed = TraumaListed::All;
  bool byAdmission = false;  // the admission days from .. to
  QDate from, to;
  QString inpatientNo;  // exact, trimmed; blank: every stay
};

struct TraumaStay {
  qint64 stay = 0;
  QString number, name, sex, birth, age, ward, admitted, discharged;  // discharged: empty in hospital
  QString text;                                                     // TSJCJG
  QString changedBy;                                                // XGR000
  bool registered = false;                                          // SFDJ00 'Y'
};

// The insured stays (fee category 3) the query asks for, by inpatient number.
// Ages are counted on the server's day.
std::vector<TraumaStay> QueryTraumaStays(Database& db, const TraumaQuery& query);

// One text to write: the stay, its inpatient number (named by a failure) and
// the text.
struct TraumaText {
  qint64 stay = 0;
  QString number;
  QString text;
};
// How a save ended: the rows written, or the stay whose row failed with the
// database's text (nothing of the save is kept then).
struct TraumaSaveOutcome {
  int written = 0;
  QString failedNumber;
  QString error;
  bool ok() const { return error.isEmpty(); }
};
// Registers the non-blank texts (ZY_RYDJB0 kind '1', the operator and the
// server's day and time) in one transaction; a stay registered meanwhile by
// another desk fails the save. Commits when every row is written.
TraumaSaveOutcome RegisterTraumaTexts(Database& db, const std::vector<TraumaText>& texts, int operatorId);
// Changes the registered texts (the operator and the server's day and time
// of the change) in one transaction; commits when every row is written.
TraumaSaveOutcome ChangeTraumaTexts(Database& db, const std::vector<TraumaText>& texts, int operatorId);

}  // namespace his::insurance
