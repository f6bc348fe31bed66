#pragma once
// The outside receipt library of deposit receipts (PJDY, MZSF_MZYJJD0_Print):
// most receipt formats are not drawn by our own layouts but handed to it as a
// kind number, a refund flag, a preview flag and thirteen texts. Each text
// goes over as at most 255 bytes of the library's Chinese code page
// (Login.INI [PJDY] CODEPAGE, GBK unless set), cut at a whole character.
//
// Login.INI [PJDY] LIBRARY chooses the implementation: empty or "STANDIN"
// gives our stand-in, which lays each kind's texts out on a layout file of its
// own (PJDY_MZYJJD0_<kind>: S1 to S13), previews it in the bill preview window
// or prints it on the current printer, and records each call. Any other value
// names a library this platform cannot load: every call then fails.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace his::printing {

class ReceiptLibraryError : public std::runtime_error {
 public:
  explicit ReceiptLibraryError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Thirteen texts, each in the code page, at most 255 bytes.
using ReceiptLibraryTexts = std::array<QByteArray, 13>;

class ReceiptLibrary {
 public:
  virtual ~ReceiptLibrary() = default;
  // Returns after the receipt was printed or shown. Throws on failure.
  virtual void MZSF_MZYJJD0_Print(int kind, int refundFlag, int previewFlag, const ReceiptLibraryTexts& texts) = 0;
};

// The code page of the library's texts.
QByteArray ReceiptLibraryCodePage();
// The text in the code page, cut to 255 bytes without splitting a character.
// Throws ReceiptLibraryError naming a character the code page cannot carry.
QByteArray EncodeReceiptLibraryText(const QString& text, const QByteArray& codePage);

// The library chosen in Login.INI (or installed by SetReceiptLibrary).
// Throws ReceiptLibraryError when it cannot be loaded.
ReceiptLibrary& CurrentReceiptLibrary();
// Installs a library (tests); nullptr goes back to Login.INI's choice.
void SetReceiptLibrary(std::unique_ptr<ReceiptLibrary> library);

// Encodes the texts (missing positions are empty) and calls the current library.
void CallReceiptLibrary(int kind, bool refund, bool preview, const QStringList& texts);

// The calls the stand-in received, texts decoded from the code page.
struct ReceiptLibraryCall {
  int kind = 0, refundFlag = 0, previewFlag = 0;
  QStringList texts;  // S1 to S13
};
const std::vector<ReceiptLibraryCall>& ReceiptLibraryCalls();
void ClearReceiptLibraryCalls();

}  // namespace his::printing
