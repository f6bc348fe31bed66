#pragma once
// The reader of second-generation resident identity cards. The admission
// forms read one card into the session's IDCardInfo from their "二代证"
// buttons and copy name, sex, ID number, nation and address into empty
// fields; start-up opens the reader when Login.INI [OTHER] SFSYEDZ is "Y".
//
// IdCardLibrary is the reader's library (the vendor's termb); the
// workstation's one is chosen in Login.INI ([IDCARD] STANDIN), and without
// one the library cannot be loaded. The stand-in's file:
//
//   [READER]
//   PORT=1               the port the reader answers on (another: not opened)
//   CARD=Y               a card lies on the reader ("N": none, the read fails)
//   [CARD]
//   NAME= SEX= NATION= BIRTH= ADDRESS= IDNO= DEPT= START= END= RESERVE=
//   PHOTO=zp.bmp         a bitmap file, relative to the stand-in's folder

#include <QByteArray>
#include <QString>
#include <memory>

namespace his::insurance {

class IdCardLibrary {
 public:
  virtual ~IdCardLibrary() = default;
  virtual int InitComm(int port) = 0;  // 1: the port opened
  virtual void CloseComm() = 0;
  virtual void Authenticate() = 0;
  virtual int Read_Content(int mode) = 0;  // 1: a card was read
  // The texts of the card read: "name", "sex", "nation", "address", "birthday",
  // "idcode", "department", "startdate", "enddate", "reserve".
  virtual QString text(const QString& what) = 0;
  virtual QByteArray photoBmp() = 0;
};

class StandInIdCardLibrary : public IdCardLibrary {
 public:
  explicit StandInIdCardLibrary(QString path) : path_(std::move(path)) {}
  int InitComm(int port) override;
  void CloseComm() override {}
  void Authenticate() override {}
  int Read_Content(int mode) override;
  QString text(const QString& what) override;
  QByteArray photoBmp() override;

 private:
  QString path_;
};

// The twelve texts of the identity card last read.
struct TIcdInfo {
  QString name, sex, birth, nation, idNo, address, authority, validFrom, validTo;
  QString photoFile;  // the photo of the last read, in a private temporary folder
  QString reserve;
  QString error;      // the error text of the last failed read
};

TIcdInfo& IDCardInfo();

// Tests install their own library (not owned; nullptr: the configured one).
void SetIdCardLibrary(IdCardLibrary* library);
// True when the workstation's reader library is at hand (it then stays for the session).
bool LoadIDCardDLL();
// With [OTHER] SFSYEDZ "Y": the library loaded, the port of SFZDKDK opened
// and the record cleared; otherwise false.
bool OpenIDCardReader();
// Reads one card into IDCardInfo(). False with the error text set; a failed
// read leaves none of the previous card's texts behind.
bool ReadIDCard(int port);
// Empties the first ten texts and deletes the photo file of the last read
// (and a "ZP.BMP" left in the program folder).
void ClearIDCardFields();

}  // namespace his::insurance
