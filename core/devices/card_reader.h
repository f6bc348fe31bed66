#pragma once
// Card readers: the employee and patient cards are read through one
// interface. The reader in use is chosen in Login.INI; the stand-in reader
// ([ICK] STANDIN = a file) presents the card the file describes:
//
//   [CARD]
//   NO=E0001001        the card number; no file or no number: no card
//   PASSWORD=...       the password the card carries, if any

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

// The stand-in: reads the card from a file.
class StandInCardReader : public CardReader {
 public:
  explicit StandInCardReader(QString path) : path_(std::move(path)) {}
  bool readCard(CardData* card, QString* message) override;

 private:
  QString path_;
};

// The reader configured in Login.INI; nullptr when none is configured.
std::unique_ptr<CardReader> CreateCardReader();
// Tests and other subsystems may install their own (not owned; nullptr: the configured one).
void SetCardReader(CardReader* reader);

// Reads an employee card (kind "0"): the card number into LastCardNo and the
// holder's employee number into OperatorId. False, after showing the reason,
// when no valid employee card is presented.
bool ReadICCardValid(const QString& kind, QString* cardNo, int* employeeNo);

}  // namespace his
