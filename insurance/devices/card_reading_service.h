#pragma once
// Card reading: the one way the forms read a patient's or an employee's card.
// Three ways meet here: a magnetic stripe typed into a card-number edit by the
// stripe reader (told from typing by its speed), chip cards on up to four
// readers driven by the card library (each reader with a port, a type and a
// list of card kinds, tried in order), and insurance cards that the insurance
// client program reads for the hospital through a small request file in its
// exchange folder. After a chip read the card register IC_YHXX00 gives the
// patient or the employee.
//
// The reader configuration and the results of the last read are the
// session's (CardReadState beside the core's SessionState); CardReading works
// on references to them, so tests hand in their own.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/db/database.h"
#include "core/devices/card_reader.h"
#include "core/session/session_state.h"

namespace his::insurance {

// The reader tables parsed from the [ICK] lists (at most four readers).
struct ReaderTables {
  int count = 0;
  int ports[4] = {1, 1, 1, 1};
  QString types[4];
  QString kindTexts[4];
  QStringList kindLists[4];  // expanded, each ending with "END"
};

// What a read leaves for its caller, and the parsed configuration.
struct CardReadState {
  ReaderTables tables;
  // The list texts the tables were parsed from (parsed again when they change).
  QString parsedPorts, parsedTypes, parsedKinds;
  bool parsed = false;
  int currentReaderPort = 1;
  QString currentReaderType;
  QStringList workingKinds;

  QString cardNo, cardInnerNo, cardPatientId, cardAccountNo, cardRecordNo;
  QString cardSource;  // "CK" after a magnetic read, "ICK" after a chip read
  QDateTime cardTypingStart;

  QString patientCardNo, patientCardEmployeeNo, patientCardPatientId, patientCardAccountNo, patientCardState;

  QString ybClientRunning = "N", tlClientRunning = "N";
};

// The session's card state.
CardReadState& CardState();

// The waits of a card read through the insurance client, in milliseconds.
struct ClientWaitTimes {
  int first = 600;     // before the first look
  int rounds = 100;    // looks for the reply
  int between = 200;   // between two looks
  int retryRelease = 200;  // a failed reply read of mode "0" tried again after
  int retryRural = 300;    // ... of mode "1"
  int retryCard = 400;     // ... of modes "2" and "3", and once more after twice that
};

// The text shown when the workstation has no card library.
extern const char kCardLibraryMissing[];

// Lines of the first magnetic kind, and the kinds of the card register.
class CardReading {
 public:
  CardReading(Database& db, CardLibrary* library, SessionState& session, CardReadState& state);

  // The workstation's clock (the speed test of a swipe).
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  // Whether a program of that file name runs.
  std::function<bool(const QString&)> processRunning;
  // The connection the library's version row is written on (never the
  // session's, whose open work it must not commit); nullptr: no row written.
  Database* versionDb = nullptr;
  ClientWaitTimes waits;
  // No message of any kind (the quiet read).
  bool quiet = false;
  // Where the read's messages go; without them it reads silently.
  struct Messages {
    std::function<void(const QString&)> byMode;   // box, error file or notice, as configured
    std::function<void(const QString&)> warning;  // a warning box
    std::function<void(const QString& caption, const QString& text)> box;
    std::function<bool(const QString& text, const QString& caption)> ask;
  } report;

  // --- entry points ---
  // A key in a card-number edit. `text` is the edit's text; `plainEdit` true
  // for a plain edit (emptied on Enter). On true *editText holds the card
  // number to show; *editText is also set when the edit is to be emptied.
  bool ReadMagneticCardKey(const QString& cardState, bool enter, const QString& text, bool plainEdit,
                           QString* editText, bool* setEditText);
  QString ReadPatientCard(const QString& selector, QString* cardNo);
  QString ReadPatientCardQuiet(const QString& selector, QString* cardNo);
  bool ReadICCardValid(const QString& selector, QString* cardNo, int* employeeNo, QString* accountNo,
                       QString* patientId);

  // --- inner operations ---
  bool ReadAndLookupICCard(const QString& selector, QString* cardNo, int* employeeNo, int* state,
                           QString* accountNo, QString* patientId);
  bool ReadCardFromReaders(const QString& selector, QString* kind);
  bool CheckCardReaderLibrary();
  bool ReadCardThroughInsuranceClient(const QString& mode, QString* first, QString* second);
  bool WaitForCardReply(const QStringList& folders);
  bool DetectInsuranceClients(const QString& windowClass);
  void ShowCardStateText(int state);
  bool HasICCardKinds();
  int GetMagCardMode();

  void ParseICKPortList(const QString& text);
  void ParseICKReaderTypes(const QString& text);
  void ParseICKCardKinds(const QString& text);
  void ParseICKCardKindLists(const QString& text);
  // Parses the session's lists again when they changed since the last parse.
  void EnsureParsed();

 private:
  void clearMagneticResults();
  void byMode(const QString& text);
  void warn(const QString& text);
  // The first VALUE0 of a system parameter; `found` false without a row.
  QString param(const QString& name, bool* found = nullptr);
  bool findInsuranceCardById(const QString& prefix, const QString& idNo, const QString& cardNumber, int* code);
  void pause(int ms);

  Database& db_;
  CardLibrary* lib_;
  SessionState& s_;
  CardReadState& st_;
};

// The session's card reading: the session's connection, the configured card
// library and the session values. The forms call these.
bool ReadMagneticCardOnEnter(const QString& cardState, const QString& output, QObject* edit, int key);
QString ReadPatientCard(const QString& selector, QString* cardNo = nullptr);
QString ReadPatientCardQuiet(const QString& selector, QString* cardNo = nullptr);
bool ReadICCardValid(const QString& selector, QString* cardNo, int* employeeNo, QString* accountNo,
                     QString* patientId);
bool HasICCardKinds();
int GetMagCardMode();

// The session's message presenter for a reading.
CardReading::Messages SessionCardMessages(const SessionState& session);

// Installs the full reading into the core (login and lock read employee cards
// through it) and the card-kind styling of card-number edits.
void InstallCardReading();

}  // namespace his::insurance
