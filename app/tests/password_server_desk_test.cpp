// The demo cashier on a hospital's server, which asks every connection for
// its password, through the main window: he logs in as the installation's
// working role and takes a deposit at F4; the server is then restarted under
// the running program. What reaches the database next costs him at most one
// message, in the system's own words, and the deposit taken again goes
// through: no restart of the program.
#include <QApplication>
#include <QLineEdit>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class PasswordServerDesk : public CashierDesks {
 protected:
  bool onPasswordServer() const override { return true; }
  int payments() {
    return value("select count(*) from ZY_BRJFB0 a, ZY_BRXXB0 b where a.ZYID00 = b.ZYID00 "
                 "and trim(b.ZYH000) = '0000000101'")
        .toInt();
  }
};

TEST_P(PasswordServerDesk, ARestartedServerCostsTheCashierOneMessageNotARestart) {
  QStringList said;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    // The program works as the working role (the session, the message poll's
    // connection), named by the machine and the user.
    EXPECT_GE(value("select count(*) from pg_stat_activity where usename = 'km_Verdanto' and "
                    "application_name like 'Wardfold@%'")
                  .toInt(),
              1);
    EXPECT_EQ(value("select count(*) from pg_stat_activity where usename = 'km_Verdanto_owner'").toInt(), 0);
    const int before = payments();
    HIS_STEP(depositAtF4(c, "0000000101", "陈明", "100"));
    auto first_step = boxesUntil(c, "the deposit to be taken", [&] { return payments() == before + 1; }, "100");
    said << co_await first_step;

    if (!passwordServer()->halt() || !passwordServer()->resume())
      throw ScenarioStopped{"the server did not restart"};

    // The next deposit: the desk's first reach for the database (opening at
    // F4) finds the connection lost, unless the message poll found it first
    // and opened it again quietly: at most one message, then the work again.
    HIS_STEP(c.key(Qt::Key_F4));
    HIS_STEP(c.until("the deposit desk or a message", [] {
      return desk("frmMZSF_MZYJJ0_Reg000") != nullptr || Cashier::activeModal() != nullptr;
    }));
    if (Cashier::activeModal()) {
      auto told_step = c.answer("确定");
      const BoxSeen told = co_await told_step;
      said << told.text;
      EXPECT_EQ(told.text, reconnectedText());
    }
    HIS_STEP(depositAtF4(c, "0000000101", "陈明", "100"));
    auto second_step = boxesUntil(c, "the deposit taken again", [&] { return payments() == before + 2; }, "100");
    said << co_await second_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_LE(said.count(reconnectedText()), 1) << said.join('|').toStdString();
  // No words of the driver reached the cashier.
  for (const QString& text : said)
    EXPECT_FALSE(text.contains("FATAL") || text.contains("terminating") || text.contains("server closed"))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, PasswordServerDesk, ::testing::Values(Engine::PostgreSQL), testing::engineTestName);

}  // namespace
}  // namespace his::acceptance
