#pragma once
// The bank terminal's transaction record: 393 characters, the request part
// (0..73) filled by the program, the response part (74..392) by the
// terminal's library. Texts are left-aligned in fixed fields; a request field
// shorter than its width ends with a zero byte; every field is read up to its
// first zero byte and trimmed. Positions and widths count bytes of the
// terminal's code page (GBK).
//
// Also here: the two amount conversions (yuan text <-> twelve-digit cents),
// the names of the transaction types and the transaction record file that
// every sale, void and refund leaves in the program folder.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace his::insurance {

struct POSField {
  const char* name;
  int offset;
  int width;
  const char* label;  // what the record file writes before the value
};

// Every field in record order; the response code is named "FHM000".
const QList<POSField>& POSFields();

class POSRecord {
 public:
  static constexpr int kSize = 393;
  static constexpr int kRequestSize = 74;
  static constexpr int kResponseOffset = 74;

  POSRecord() : bytes_(kSize, '\0') {}

  // The field's text up to its first zero byte, trimmed; empty for an unknown name.
  QString field(const QString& name) const;
  // Writes the text (cut to the width without splitting a character), with a
  // zero byte after it when it is shorter. Unknown names are ignored.
  void setField(const QString& name, const QString& value);
  QString responseCode() const { return field("FHM000"); }

  // The whole response part set to zero bytes: an answer never left by an
  // earlier call.
  void clearResponse();

  QByteArray& bytes() { return bytes_; }
  const QByteArray& bytes() const { return bytes_; }
  QByteArray request() const { return bytes_.left(kRequestSize); }
  QByteArray response() const { return bytes_.mid(kResponseOffset); }
  void setResponse(const QByteArray& response);

 private:
  QByteArray bytes_;
};

// What a transaction's request carries.
struct POSRequest {
  QString type;       // JYLX00: "00" ... "06"
  QString amount;     // SKJE00, twelve-digit cents
  QString mis;        // SKLSH0
  QString trace;      // SKZDH0
  QString date;       // SKRQ00, MMDD
  QString reference;  // SKCKH0
  QString operatorId; // CZY000
  QString desk;       // KTH000: the workstation's IP address
};

// Fills the request fields the transaction type uses; the others stay as they were.
void FillPOSRequest(POSRecord& record, const POSRequest& request);

// "消费", "撤销", ... for "00", "01", ...; the code itself for an unknown one.
QString POSTypeName(const QString& type);

// Yuan text to cents without rounding, zeros in front up to the width:
// "12.3" -> "000000001230", "12.345" -> "000000001234".
QString FormatPOSAmount(const QString& amount, int width = 12);
// Cents text to yuan text: "000000001230" -> "12.30", "" -> "0".
QString ParsePOSAmount(const QString& cents);

// Who the transaction was for, as the record file writes it.
struct POSFileContext {
  QString patientName;
  QString patientId;
  QString inpatientNo;
  QString operatorName;
};

// Writes the transaction record file of a sale, void or refund (other types
// write nothing) into "<YYYY>年<MM>月Pos交易记录" under `baseDir`, named by the
// moment, the patient and the type name; the path written, or empty when
// nothing was written. The patient's name is cleaned of characters a file
// name cannot carry, and a record of the same second gets a number instead of
// replacing the earlier one.
QString WritePOSRecordFile(const QString& baseDir, const POSRecord& record, const POSFileContext& context,
                           const QDateTime& now);

}  // namespace his::insurance
