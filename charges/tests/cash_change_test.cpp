// The charge desk's change window: what it shows for the cash due and what
// the customer display is told, whichever way the cashier closes it.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "charges/cash_change_form.h"
#include "core/base/app_paths.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

QString DisplayRequest() {
  QFile f(programFile(QStringLiteral("VoiceShowRequest.ini")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringDecoder gbk("GBK");
  return gbk(f.readAll());
}

TEST(ChargeCashChange, EveryCloseTellsTheDisplayTheTenderedAmountAndTheChange) {
  his::testing::ensureApplication();
  QTemporaryDir dir;
  setProgramDir(dir.path());
  Session().VoiceShowOn = QStringLiteral("Y");
  enum class Close { Enter, ExitButton, Escape };
  struct Case {
    Close how;
    const char* typed;  // replaces the selected tendered amount; null: left as shown
    const char* change;
    QDialog::DialogCode result;
  };
  const Case cases[] = {
      {Close::Enter, "200", "76.60", QDialog::Accepted},
      {Close::ExitButton, "200", "76.60", QDialog::Rejected},
      {Close::Escape, "120", "-3.40", QDialog::Rejected},
      {Close::Enter, nullptr, "0.00", QDialog::Accepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "as shown");
    QFile::remove(programFile(QStringLiteral("VoiceShowRequest.ini")));
    TfrmZYSF_CASH00 w;
    w.SetCashDue(Money::fromCents(12340));
    w.show();
    EXPECT_EQ(w.edYSXJ00->text(), QStringLiteral("123.40"));
    EXPECT_EQ(w.edSSXJ00->text(), QStringLiteral("123.40"));
    EXPECT_EQ(w.edSSXJ00->selectedText(), QStringLiteral("123.40"));
    // It opens on the tendered amount, not on the amount due.
    EXPECT_EQ(w.focusWidget(), w.edSSXJ00);
    // Opening tells the display nothing (the deposit desk's window tells the due amount).
    EXPECT_EQ(DisplayRequest(), QString());
    if (c.typed) QTest::keyClicks(w.edSSXJ00, QString::fromLatin1(c.typed));
    EXPECT_EQ(w.edXJZL00->text(), QString::fromLatin1(c.change));
    switch (c.how) {
      case Close::Enter: QTest::keyClick(w.edSSXJ00, Qt::Key_Return); break;
      case Close::ExitButton: QTest::mouseClick(w.BtnExit, Qt::LeftButton); break;
      case Close::Escape: QTest::keyClick(&w, Qt::Key_Escape); break;
    }
    EXPECT_EQ(w.result(), c.result);
    const QString tendered = c.typed ? QString::fromLatin1(c.typed) : QStringLiteral("123.40");
    const QString request = DisplayRequest();
    EXPECT_TRUE(request.contains(QStringLiteral("Act=5"))) << request.toStdString();
    EXPECT_TRUE(request.contains(QStringLiteral("OutString=") + tendered + "-" + QString::fromLatin1(c.change)))
        << request.toStdString();
  }
  Session().VoiceShowOn = QStringLiteral("N");
  setProgramDir(QString());
}

}  // namespace
}  // namespace his::charges
