#pragma once
// The outside invoicing system (开票系统): where a hospital issues its
// inpatient invoices through it instead of printing them, the settling desks
// take the current number from it, hand it the invoice text of a settlement
// and void superseded invoices there. Every attempt to issue or void is kept
// in ZY_ZRKPQK, committed apart from the caller's work, so that a failed one
// can be sent again from the re-transfer window.
//
// The system is reached through one library interface (KpLibrary), chosen in
// Login.INI as the other outside libraries are:
//
//   [KPJK] STANDIN=kpjk.ini     the invoicing system's stand-in. Its file:
//     [CONNECT] RESULT=1          what a connect returns (1 connected, 0 refused)
//     [CARD] CARDNO=              the card number it reports
//     [NUMBER] CURRENT=00000101   the current number (advanced by a successful issue)
//     [ISSUE] REPLY=开票成功       the reply to an issue ("成功" in it: issued)
//     [VOID] REPLY=作废成功        the reply to a void
//   every call is appended to "kpjk_calls.txt" beside the file (never the password).
//
// Without a stand-in the library is missing: a connect fails with its message.
//
// The login comes from kpjklogin.ini [MAIN] User / Tzh / psd of the program
// folder or, with ZY_KP_KPYHDYFS not "0", from BM_KPYHDY by the cashier's
// badge. The password stays in its stored (enciphered) form; it is
// deciphered only for the connect call and never written anywhere. The
// default password of an installation without psd is Security.INI [KPJK] PSD
// (stored form), not a value of the program.

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/db/database.h"

namespace his::printing {

// The invoicing system's library, in its own terms: every reply goes into a
// buffer of the caller's size and the count of bytes written comes back.
// Texts are GBK bytes.
class KpLibrary {
 public:
  virtual ~KpLibrary() = default;
  virtual int PConnect() = 0;
  virtual int PAdvConnect(const QByteArray& user, const QByteArray& password, const QByteArray& account) = 0;
  virtual void PDisConnect() = 0;
  virtual int PGetCardh(char* reply, int size) = 0;
  virtual int PGetCurPh(const QByteArray& receiptKind, char* reply, int size) = 0;
  virtual int PZrPj(const QByteArray& text, int printMode, const QByteArray& receiptKind, const QByteArray& empty,
                    char* reply, int size) = 0;
  virtual int PDelPj(const QByteArray& text, char* reply, int size) = 0;
};
// Tests install their own; nullptr goes back to the one Login.INI names.
void SetKpLibrary(std::shared_ptr<KpLibrary> library);
// The library in use; nullptr when the workstation has none.
std::shared_ptr<KpLibrary> CurrentKpLibrary();

// The reply buffer sizes the system is handed.
inline constexpr int kKpNumberBuffer = 50;
inline constexpr int kKpIssueBuffer = 1800;
inline constexpr int kKpVoidBuffer = 1500;

// The switches of the link and who is working.
struct KPSettings {
  QString ZY_SFQYCZPJKPJK = QStringLiteral("N");  // installed ...
  QString QYKPXT = QStringLiteral("N");           // ... and used by this operator
  QString ZY_KP_KPYHDYFS = QStringLiteral("0");   // "0": the login of kpjklogin.ini, else BM_KPYHDY
  int ZY_KP_LJDLKPXTFS = 0;                        // not 0: connect without a login
  QString ZY_KP_ZYFPDYPLBH;                        // the system's receipt kind of inpatient invoices
  int ZY_KP_FPZRDYMS = 1;                          // the print mode of an issue
  QString ZY_KP_CXZRSFZFYFP = QStringLiteral("Y"); // "N": voids are not sent
  QString ZY_FPGE00 = QStringLiteral("0");         // "1": the further insurance fields
  QString ZY_CSBSYBFPSFFKCL = QStringLiteral("N"); // "Y": category-3 item codes get a leading "0"
  QString SF_FPBHCSBSJK = QStringLiteral("0");     // not "0": added to every item code
  int operatorId = 0;
  QString operatorName, operatorBadge;
  bool inUse() const {
    return ZY_SFQYCZPJKPJK.trimmed().toUpper() == QLatin1String("Y") && QYKPXT.trimmed().toUpper() == QLatin1String("Y");
  }
};
KPSettings SessionKPSettings();

// The login the next connect uses (the password in its stored form).
struct KPLogin {
  QString user, account, storedPassword;
};
// Reads the login (kept for the session; a badge without a BM_KPYHDY row
// keeps the values read last). False after a file that could not be read,
// already shown.
bool ReadKPLogin(Database& db, const KPSettings& s);
const KPLogin& CurrentKPLogin();
// Forgets the login read last (a new session).
void ClearKPLogin();

// The library's connect result; 0 after a failure, with its message.
int ConnectKP(Database& db, const KPSettings& s);
void DisconnectKP();
// The current number of a receipt kind; empty after a failure, with its message.
QString GetKPCurrentNumber(const QString& receiptKind);
QString GetKPCardNo();
// The caption text: mode 0 the main window's, 1 the working windows', any
// other the card number as well.
QString GetKPStatusText(Database& db, const KPSettings& s, int mode);

// The invoice text of a settlement (tags and TAB-ended fields); empty when
// the invoice or its items are not found (said to the operator, and the
// reason in *why when given).
QString BuildKPInvoiceText(Database& db, const KPSettings& s, qint64 settlement, QString* why = nullptr);
// Issues a settlement's invoice under the number the system gave; every
// attempt that reaches the sending leaves its ZY_ZRKPQK row.
void IssueKPInvoice(Database& db, const KPSettings& s, const QString& receiptKind, const QString& number,
                    int printMode, qint64 settlement);
// One attempt row (state "0" issue / "1" void, mark "1" succeeded / "0"
// failed), committed apart from the caller's work: on PostgreSQL on the
// session's autonomous connection, on SQLite once the caller's transaction
// has ended. It survives the caller's rollback.
void RecordKPTransfer(Database& db, const KPSettings& s, const QString& receiptKind, const QString& number,
                      const QString& state, qint64 settlement, const QString& mark, const QString& note);
// The system's number onto the settlement's invoice papers.
void WriteBackKPNumber(Database& db, const QString& number, qint64 settlement);
QString PadLeftZeros(const QString& text, int length);
QString BuildKPVoidText(const QString& receiptKind, const QString& number);
// True when the void is done or not required.
bool VoidKPInvoice(Database& db, const KPSettings& s, const QString& receiptKind, const QString& number,
                   qint64 settlement);

// Installs the link: PrintJSFP's invoicing system and the main window's
// status title and disconnect.
void InstallInvoicingLink();

}  // namespace his::printing
