/*
 * Lets tests drive a YBExchangeService through real files in a temporary directory, with scripted
 * answers in place of dialogs. SetUp fills the settings and the asker, so it must have run before
 * service() is called. A test then queues its answers, puts a reply file in place and afterwards
 * inspects values, asked and notices.
 */
#pragma once
// A fixture for the exchange service: three exchange folders of its own, the
// settings, a reply set and an asker that records questions and answers
// them from a script.

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <deque>

#include "insurance/yb_exchange_service.h"
#include "testing/db_fixture.h"

namespace his::insurance::testing {

class ExchangeFixture : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    bjDir = root.path() + "/bj";
    for (const QString& d : {ybDir, nhDir, bjDir}) QDir().mkpath(d);
    settings.ybDir = ybDir;
    settings.nhDir = nhDir;
    settings.bjDir = bjDir;
    settings.programDir = root.path();
    // The question is recorded before an answer is looked up, so an unscripted one still shows in
    // asked and counts as No.
    asker.askYesNo = [this](const QString& text, const QString& caption) {
      asked << caption + ":" + text;
      if (yesNo.empty()) return false;
      const bool a = yesNo.front();
      yesNo.pop_front();
      return a;
    };
    asker.input = [this](const QString& prompt, const QString& initial, QString* text) {
      asked << "input:" + prompt + "|" + initial;
      if (inputs.empty()) {
        // With no input left, the dialog behaves as cancelled: empty text and false.
        text->clear();
        return false;
      }
      *text = inputs.front();
      inputs.pop_front();
      return true;
    };
    asker.choice = [this](const QString& prompt, const QString& a, const QString& b, QString* result) {
      asked << "choice:" + prompt + "|" + a + "|" + b;
      *result = choiceAnswer;
      return !choiceAnswer.isEmpty();
    };
    asker.notice = [this](const QString& caption, const QString& text) { notices << caption + ":" + text; };
  }

  YBExchangeService service() { return YBExchangeService(db(), settings, values, asker); }

  // Ends the last line with CRLF too: {"a", "b"} becomes "a\r\nb\r\n".
  static QByteArray Gbk(const QStringList& lines) {
    QStringEncoder enc("GBK");
    return enc(lines.join("\r\n") + "\r\n");
  }
  // A file that cannot be opened reads as empty, so the result does not tell a missing file from
  // an empty one.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE leaves only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  void WriteReply(const QStringList& lines, const QString& folder = {}) {
    Write((folder.isEmpty() ? ybDir : folder) + "/reply.txt", Gbk(lines));
  }

  // Removes the whole directory tree when the fixture is destroyed.
  QTemporaryDir root;
  QString ybDir, nhDir, bjDir;
  YBExchangeSettings settings;
  YBExchangeValues values;
  YBExchangeAsker asker;
  QStringList asked, notices;
  std::deque<bool> yesNo;
  std::deque<QString> inputs;
  QString choiceAnswer;
};

}  // namespace his::insurance::testing
