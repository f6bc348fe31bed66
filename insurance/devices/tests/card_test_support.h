#pragma once
// A card reading of its own for each test: the stand-in card library on a
// file of the test's program folder, a session and card state of the test,
// and helpers that put a card on a reader or into the card register.

#include <QDir>
#include <QFile>
#include <memory>

#include "core/base/ini_file.h"
#include "core/devices/card_reader.h"
#include "core/session/session_state.h"
#include "insurance/devices/card_reading_service.h"
#include "testing/db_fixture.h"

namespace his::insurance {

class CardDbTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    session = SessionState{};
    session.HospitalId = "100101";
    state = CardReadState{};
    cardFile = QDir(programDir()).filePath("card.ini");
    library = std::make_unique<StandInCardReader>(cardFile);
    reading = std::make_unique<CardReading>(db(), library.get(), session, state);
    reading->report = SessionCardMessages(session);
    reading->processRunning = [this](const QString& name) { return running.contains(name, Qt::CaseInsensitive); };
  }
  void TearDown() override {
    reading.reset();
    DbTest::TearDown();
  }

  void cardValue(const QString& section, const QString& key, const QString& value) {
    IniFile::writeValue(cardFile, section, key, value);
  }
  void resetCardFile() { QFile::remove(cardFile); }
  // A card of every kind on every reader.
  void cardOnReader(const QString& number) {
    resetCardFile();
    cardValue("CARD", "NO", number);
  }
  void readers(const QString& ports, const QString& types, const QString& kinds) {
    session.CardReaderPorts = ports;
    session.CardReaderTypes = types;
    session.PatientCardKinds = kinds;
    state.parsed = false;
  }
  void registerCard(const QString& no, const QString& inner, const QString& st, const QVariant& employee,
                    const QVariant& patient, const QString& account) {
    db().exec(
        "insert into IC_YHXX00 (ICKH00, ICKNBH, YGBH00, BRID00, KMH000, ZT0000) values (:no, :inner, :yg, :br, :km, :zt)",
        {{":no", no},
         {":inner", inner},
         {":yg", employee.isNull() ? QVariant(QMetaType(QMetaType::Int)) : employee},
         {":br", patient.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : patient},
         {":km", account},
         {":zt", st}});
  }
  void setParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values (:n, :v)", {{":n", name}, {":v", value}});
  }

  SessionState session;
  CardReadState state;
  QString cardFile;
  std::unique_ptr<StandInCardReader> library;
  std::unique_ptr<CardReading> reading;
  QStringList running;  // the programs that "run"
};

}  // namespace his::insurance
