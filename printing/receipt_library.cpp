#include "printing/receipt_library.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "printing/deposit_receipt_layouts.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"

namespace his::printing {

namespace {

constexpr int kTextBytes = 255;

std::vector<ReceiptLibraryCall>& calls() {
  static std::vector<ReceiptLibraryCall> c;
  return c;
}

std::unique_ptr<ReceiptLibrary>& installed() {
  static std::unique_ptr<ReceiptLibrary> l;
  return l;
}

// Our stand-in: each kind's texts on its own layout file.
class StandInReceiptLibrary : public ReceiptLibrary {
 public:
  void MZSF_MZYJJD0_Print(int kind, int refundFlag, int previewFlag, const ReceiptLibraryTexts& texts) override {
    const QByteArray codePage = ReceiptLibraryCodePage();
    ReceiptLibraryCall call{kind, refundFlag, previewFlag, {}};
    QStringDecoder decode(codePage.constData());
    for (const QByteArray& t : texts) call.texts << (decode.isValid() ? decode.decode(t) : QString::fromUtf8(t));
    // Recorded before the layout is opened, so a call whose print fails is listed too.
    calls().push_back(call);

    // Kind 3, for example, uses the layout PJDY_MZYJJD0_3, and its first text goes to S1.
    LayoutForm form(QStringLiteral("PJDY_MZYJJD0_%1").arg(kind));
    form.ClearValues();
    for (int i = 0; i < call.texts.size(); ++i) form.SetValue(QStringLiteral("S%1").arg(i + 1), call.texts.at(i));
    const QString page = QStringLiteral("Receipt");
    if (previewFlag == 0) {
      const QString error = PrintReceiptReport(form.Prepare(page));
      if (!error.isEmpty()) throw ReceiptLibraryError(error);
      return;
    }
    BillPreviewRequest r;
    r.kind = refundFlag ? QStringLiteral("5") : QStringLiteral("4");
    // The overprint prints this window's receipt as the library prints it directly.
    r.routine = [this, kind, refundFlag, texts](const PreviewBill&) {
      try {
        MZSF_MZYJJD0_Print(kind, refundFlag, 0, texts);
      } catch (const std::exception& e) {
        // The failure is shown here, so it does not pass as an exception into the preview window
        // that runs the routine.
        ShowReceiptPrintFailure(QString::fromUtf8(e.what()));
      }
    };
    form.Preview(page, r);
  }
};

}  // namespace

QByteArray ReceiptLibraryCodePage() {
  const QString cp = IniFile(programFile(QStringLiteral("Login.INI"))).value(QStringLiteral("PJDY"), QStringLiteral("CODEPAGE")).trimmed();
  return cp.isEmpty() ? QByteArray("GBK") : cp.toLatin1();
}

QByteArray EncodeReceiptLibraryText(const QString& text, const QByteArray& codePage) {
  QByteArray out;
  for (int i = 0; i < text.size();) {
    // A surrogate pair is two QChars but one character, so it is encoded, checked and cut as a
    // unit.
    const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, len);
    QStringEncoder enc(codePage.constData(), QStringEncoder::Flag::Stateless);
    if (!enc.isValid()) throw ReceiptLibraryError(QStringLiteral("票据打印代码页 %1 不可用").arg(QString::fromLatin1(codePage)));
    const QByteArray bytes = enc.encode(ch);
    QStringDecoder back(codePage.constData());
    // Decoding the bytes again and comparing also catches a character that the encoder replaced by
    // a substitute without reporting an error.
    if (enc.hasError() || back.decode(bytes) != ch) throw ReceiptLibraryError(QStringLiteral("票据内容含有无法打印的字符: ") + ch);
    // Tested before appending: with 254 bytes collected, a two-byte GBK character would make 256,
    // so the text ends at 254. Characters after the cut are not checked for printability.
    if (out.size() + bytes.size() > kTextBytes) break;
    out += bytes;
    i += len;
  }
  return out;
}

ReceiptLibrary& CurrentReceiptLibrary() {
  // An installed library wins before Login.INI is read, so the setting cannot make the call fail
  // then.
  if (installed()) return *installed();
  const QString choice =
      IniFile(programFile(QStringLiteral("Login.INI"))).value(QStringLiteral("PJDY"), QStringLiteral("LIBRARY")).trimmed();
  if (!choice.isEmpty() && choice.compare(QLatin1String("STANDIN"), Qt::CaseInsensitive) != 0)
    throw ReceiptLibraryError(QStringLiteral("无法载入票据打印库: ") + choice);
  static StandInReceiptLibrary standIn;
  return standIn;
}

// The previous library is destroyed here, so a reference obtained earlier from
// CurrentReceiptLibrary must not be used afterwards.
void SetReceiptLibrary(std::unique_ptr<ReceiptLibrary> library) { installed() = std::move(library); }

void CallReceiptLibrary(int kind, bool refund, bool preview, const QStringList& texts) {
  const QByteArray codePage = ReceiptLibraryCodePage();
  ReceiptLibraryTexts encoded;
  // All thirteen texts are encoded before the library is called, so an unprintable character stops
  // the receipt before anything is printed. Texts beyond the thirteenth are ignored.
  for (int i = 0; i < int(encoded.size()); ++i)
    encoded[size_t(i)] = EncodeReceiptLibraryText(i < texts.size() ? texts.at(i) : QString(), codePage);
  CurrentReceiptLibrary().MZSF_MZYJJD0_Print(kind, refund ? 1 : 0, preview ? 1 : 0, encoded);
}

const std::vector<ReceiptLibraryCall>& ReceiptLibraryCalls() { return calls(); }
void ClearReceiptLibraryCalls() { calls().clear(); }

}  // namespace his::printing
