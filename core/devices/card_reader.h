#pragma once
// Card readers: the employee and patient cards are read through one
// interface. The reader in use is chosen in Login.INI; the stand-in reader
// ([ICK] STANDIN = a file) presents the card the file describes.
//
// Behind the readers stands the card library (the workstation's ICK_DLL): it
// decodes the track a stripe reader types, reads the chip of a card on the
// reader of a port, knows its version and the texts of its error codes, and
// reads the chip of a social-security card. CardLibrary is that library; the
// same stand-in file plays it:
//
//   [CARD]
//   NO=E0001001        a card on every reader, of whatever kind is asked
//                      (both data texts are the number); no number: no card
//   PASSWORD=...       the password the card carries, if any
//   VERSION=3          the library's version (1 unless set)
//   [PORT1]            the card on the reader of port 1 (PORT2 ... PORT100),
//   KIND=SLE4442         taking the place of [CARD] NO on that port:
//   DATA1=...            its kind (another kind asked: code 24, "not this
//   DATA2=...            kind"), its two data texts, or
//   CODE=5               the code every read of this port gives
//   [STRIPE]
//   TRACK1=;621483...?   a track the stripe reader types (TRACK2 ... TRACK9)
//   NO1=C10000001        and the card number it decodes to
//   [ERRORS]
//   5=读卡器未连接       the library's text of a code ("读卡错误" + code unless set)
//   [SBK]
//   STATUS=0             the social-security chip read: status and text;
//   TEXT=...             without the section the library has no such export
//
// The full reading of the cashier's desk (chip readers, kinds, the card
// register, the insurance client) belongs to the card subsystem, which
// installs it here so that the login and lock screens read through it.

#include <QString>
#include <memory>

namespace his {

struct CardData {
  QString cardNo;
  QString cardPassword;
};

class CardReader {
 public:
  virtual ~CardReader() = default;
  // True with the card's data when a card is presented; false otherwise, with
  // the reader's message, or an empty one when simply no card is there.
  virtual bool readCard(CardData* card, QString* message) = 0;
};

// The card library's calls, as the readers' forms rely on them.
class CardLibrary {
 public:
  virtual ~CardLibrary() = default;
  // CK_DKH: 0 with the card number of a track typed by the stripe reader;
  // any other value: not a card.
  virtual int decodeStripe(const QString& mode, const QString& kind, const QString& track, QString* cardNo) = 0;
  // ICK_DKH: 0 with the card's two data texts; 23 and above: no card of this
  // kind on the reader; other values: a fault of the reader.
  virtual int readChip(const QString& mode, int port, const QString& readerType, const QString& kind,
                       QString* data1, QString* data2) = 0;
  // ICK_DLL_BBH.
  virtual int version() = 0;
  // ICK_ErrorString.
  virtual QString errorText(int code, const QString& readerType, const QString& kind) = 0;
  // SBK_YKT_ICGETINFO: the status (0 success) with the chip's text; -1 when
  // the library has no such export.
  virtual int readSocialSecurityCard(const QString& hospitalId, int kind, QString* text) = 0;
};

// The stand-in: reader and library, both from one file, read at every call.
class StandInCardReader : public CardReader, public CardLibrary {
 public:
  explicit StandInCardReader(QString path) : path_(std::move(path)) {}
  bool readCard(CardData* card, QString* message) override;

  int decodeStripe(const QString& mode, const QString& kind, const QString& track, QString* cardNo) override;
  int readChip(const QString& mode, int port, const QString& readerType, const QString& kind, QString* data1,
               QString* data2) override;
  int version() override;
  QString errorText(int code, const QString& readerType, const QString& kind) override;
  int readSocialSecurityCard(const QString& hospitalId, int kind, QString* text) override;

 private:
  QString path_;
};

// The reader configured in Login.INI; nullptr when none is configured.
std::unique_ptr<CardReader> CreateCardReader();
// Tests and other subsystems may install their own (not owned; nullptr: the configured one).
void SetCardReader(CardReader* reader);

// The card library configured in Login.INI ([ICK] STANDIN); nullptr when the
// workstation has none. An installed one (not owned) is handed out as it is.
std::shared_ptr<CardLibrary> CurrentCardLibrary();
void SetCardLibrary(CardLibrary* library);

// The full reading of an employee or patient card (kind "0" or "1"): true
// only for a valid registered card, with its number, employee number, account
// number and patient id; it reports its own failures.
using ICCardValidReader = bool (*)(const QString& kind, QString* cardNo, int* employeeNo, QString* accountNo,
                                   QString* patientId);
void SetICCardValidReader(ICCardValidReader reader);

// Reads an employee card (kind "0"): the card number into LastCardNo and the
// holder's employee number into OperatorId. False, after showing the reason,
// when no valid employee card is presented. Reads through the installed full
// reading when there is one, else through the stand-in reader alone.
bool ReadICCardValid(const QString& kind, QString* cardNo, int* employeeNo);

}  // namespace his
