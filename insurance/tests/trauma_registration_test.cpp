// The trauma registration: the insured stays listed by the filters, the GBK
// byte counter and its limit, registering and changing the injury texts
// (each save one transaction, a failing row keeping nothing and naming its
// stay), two desks registering one stay at once, and the window reached
// from the main window's menu on the demo.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "insurance/trauma_registration_form.h"
#include "insurance/trauma_registration_service.h"
#include "printing/print_grid_form.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"
#include "insurance/tests/office_desk_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::insurance {
namespace {

class TraumaRegistrationTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
  }
  void TearDown() override {
    Session() = saved_;
    DbTest::TearDown();
  }
  // A fresh stay "00000008" + n in ward 302, insured unless said otherwise.
  qint64 Stay(int n, bool insured = true, const char* admitted = "20260301") {
    const qint64 stay = 800 + n;
    const QByteArray number = QStringLiteral("000000080%1").arg(n).toLatin1();
    const QByteArray bed = QStringLiteral("WK0%1").arg(n).toLatin1();
    schema::SeedDemoStay(db(), {92000 + n, stay, number.constData(), "测试", "女", "19900101", 302, bed.constData(),
                                insured});
    db().exec("update ZY_BRXXB0 set RYRQ00 = :d where ZYID00 = :z", {{":d", admitted}, {":z", stay}});
    db().commit();
    return stay;
  }
  QStringList Numbers(const TraumaQuery& q) {
    QStringList out;
    for (const TraumaStay& s : QueryTraumaStays(db(), q))
      if (s.number.startsWith("00000008")) out << s.number;
    return out;
  }
  int Registrations(qint64 stay) {
    return db().scalar("select count(*) from ZY_RYDJB0 where ZYID00 = :z and JLLB00 = '1'", {{":z", stay}}).toInt();
  }
  QString Text(qint64 stay) {
    return db().scalar("select TSJCJG from ZY_RYDJB0 where ZYID00 = :z and JLLB00 = '1'", {{":z", stay}}).toString();
  }

  const SessionState saved_ = Session();
};

TEST_P(TraumaRegistrationTest, TheCounterTakes200BytesAndRefuses201) {
  const QString hundred(100, QChar(0x4E2D));  // 中, two bytes each
  struct Case {
    QString text;
    int bytes;
    QString counter, refusal;
  } cases[] = {
      {"", 0, "已使用 0 字节,剩余 200 字节！", ""},
      {"abc", 3, "已使用 3 字节,剩余 197 字节！", ""},
      {hundred, 200, "已使用 200 字节,剩余 0 字节！", ""},
      {hundred + "a", 201, "已使用 201 字节,剩余 -1 字节！", "字节长度为201,超过200字节,无法保存！"},
      {QString(199, 'x') + QChar(0x4E2D), 201, "已使用 201 字节,剩余 -1 字节！", "字节长度为201,超过200字节,无法保存！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(GbkByteLength(c.text), c.bytes);
    EXPECT_EQ(TraumaCounterText(c.text), c.counter);
    EXPECT_EQ(TraumaLengthRefusal(c.text), c.refusal);
  }
}

// Only insured stays, narrowed by registration, admission days and number;
// a stay in hospital shows no discharge day.
TEST_P(TraumaRegistrationTest, TheFiltersNarrowTheInsuredStays) {
  const qint64 a = Stay(1, true, "20260301"), b = Stay(2, true, "20260305");
  Stay(3, false, "20260302");
  db().exec("update ZY_BRXXB0 set CYRQ00 = '20260310' where ZYID00 = :z", {{":z", b}});
  db().commit();
  ASSERT_TRUE(RegisterTraumaTexts(db(), {{a, "0000000801", QStringLiteral("摔伤")}}, 1001).ok());
  TraumaQuery all;
  EXPECT_EQ(Numbers(all), QStringList({"0000000801", "0000000802"}));
  TraumaQuery q = all;
  q.listed = TraumaListed::Registered;
  EXPECT_EQ(Numbers(q), QStringList({"0000000801"}));
  q.listed = TraumaListed::Unregistered;
  EXPECT_EQ(Numbers(q), QStringList({"0000000802"}));
  q = all;
  q.byAdmission = true;
  q.from = QDate(2026, 3, 2);
  q.to = QDate(2026, 3, 5);
  EXPECT_EQ(Numbers(q), QStringList({"0000000802"}));
  q = all;
  q.inpatientNo = " 0000000802 ";
  EXPECT_EQ(Numbers(q), QStringList({"0000000802"}));
  q.inpatientNo = "0000000802' or '1'='1";
  EXPECT_TRUE(Numbers(q).isEmpty());
  const std::vector<TraumaStay> rows = QueryTraumaStays(db(), all);
  for (const TraumaStay& s : rows) {
    if (s.stay == a) {
      EXPECT_TRUE(s.registered);
      EXPECT_EQ(s.text, "摔伤");
      EXPECT_EQ(s.discharged, "");
      EXPECT_EQ(s.ward, "外科病区");
      EXPECT_TRUE(s.age.endsWith("岁"));
    }
    if (s.stay == b) {
      EXPECT_FALSE(s.registered);
      EXPECT_EQ(s.discharged, "20260310");
    }
  }
}

// A save is one transaction: blank texts are passed over; a row that fails
// (a text the column cannot hold, a stay another desk registered meanwhile)
// keeps nothing of the save and names its stay.
TEST_P(TraumaRegistrationTest, ASaveKeepsEveryRowOrNone) {
  const qint64 a = Stay(1), b = Stay(2), c = Stay(3);
  TraumaSaveOutcome out = RegisterTraumaTexts(
      db(), {{a, "0000000801", QString(201, 'x')}, {b, "0000000802", "  "}, {c, "0000000803", "ok"}}, 1001);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.failedNumber, "0000000801");
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Registrations(a) + Registrations(b) + Registrations(c), 0);

  out = RegisterTraumaTexts(db(), {{a, "0000000801", QStringLiteral("车祸")}, {b, "0000000802", " "},
                                   {c, "0000000803", QStringLiteral("跌伤")}},
                            1001);
  ASSERT_TRUE(out.ok()) << out.error.toStdString();
  EXPECT_EQ(out.written, 2);
  EXPECT_EQ(Registrations(a), 1);
  EXPECT_EQ(Registrations(b), 0);
  EXPECT_EQ(Text(c), "跌伤");
  EXPECT_EQ(db().scalar("select DJR000 from ZY_RYDJB0 where ZYID00 = :z", {{":z", a}}).toInt(), 1001);
  EXPECT_EQ(db().scalar("select DJRQ00 from ZY_RYDJB0 where ZYID00 = :z", {{":z", a}}).toString(),
            db().serverNow().toString("yyyyMMdd"));

  // b's text first, then a stay registered already: nothing of it stays.
  out = RegisterTraumaTexts(db(), {{b, "0000000802", QStringLiteral("烫伤")}, {a, "0000000801", QStringLiteral("又伤")}},
                            1001);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.failedNumber, "0000000801");
  EXPECT_EQ(out.error, "该病人已做外伤登记,不能重复登记!");
  EXPECT_EQ(Registrations(b), 0);
  EXPECT_EQ(Registrations(a), 1);

  out = ChangeTraumaTexts(db(), {{a, "0000000801", QStringLiteral("车祸，左腿")}, {c, "0000000803", QString(201, 'y')}},
                          1002);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.failedNumber, "0000000803");
  EXPECT_EQ(Text(a), "车祸");
  out = ChangeTraumaTexts(db(), {{a, "0000000801", QStringLiteral("车祸，左腿")}}, 1002);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(Text(a), "车祸，左腿");
  EXPECT_EQ(db().scalar("select XGR000 from ZY_RYDJB0 where ZYID00 = :z", {{":z", a}}).toInt(), 1002);
  EXPECT_EQ(db().scalar("select DJR000 from ZY_RYDJB0 where ZYID00 = :z", {{":z", a}}).toInt(), 1001);
}

// Two desks register one stay at once: the second waits for the first and
// is refused; the stay has one registration.
TEST_P(TraumaRegistrationTest, TwoDesksRegisterOneStayOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks of two workstations: PostgreSQL";
  const qint64 stay = Stay(1);
  LockStayMoney(db(), stay);  // the first desk is saving
  TraumaSaveOutcome second;
  QThread* other = QThread::create([&] {
    his::testing::OnWorkstation(db().settings(), "second_desk", [&](Database& conn) {
      second = RegisterTraumaTexts(conn, {{stay, "0000000801", QStringLiteral("第二台")}}, 1002);
    });
  });
  other->start();
  ASSERT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  const TraumaSaveOutcome first = RegisterTraumaTexts(db(), {{stay, "0000000801", QStringLiteral("第一台")}}, 1001);
  other->wait();
  delete other;
  EXPECT_TRUE(first.ok());
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.error, "该病人已做外伤登记,不能重复登记!");
  EXPECT_EQ(Registrations(stay), 1);
  EXPECT_EQ(Text(stay), "第一台");
}

// From the main window's menu: 孙涛's injury registered, then changed; a
// text too long refused in the editor; cancelling writes nothing.
TEST_P(TraumaRegistrationTest, TheMenuRegistersAndChangesAnInjuryText) {
  schema::seedSettlementStays(db());
  schema::seedPrescriptionDemo(db());
  schema::seedInsuranceAdministrationDemo(db());
  insurance::testing::OfficeMainWindow office;
  auto* f = office.Open<TfrmZYSF_WSBRDJ>("Action_ZY_WSBRDJ");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->EditMode(), 0);
  EXPECT_EQ(f->EcombSFDJ->currentText(), "全部");
  EXPECT_FALSE(f->btnSave->isEnabled());
  const qint64 injured = 512;
  auto rowOf = [f](const QString& number) {
    for (int r = 0; r < f->model->rowCount(); ++r)
      if (f->model->item(r, 0)->text() == number) return r;
    return -1;
  };
  auto editRow = [f](int row, const QString& text) {
    f->DBGridEh1->setCurrentIndex(f->model->index(row, 8));
    f->EditInjuryText();
    QApplication::processEvents();  // the editor laid out
    EXPECT_TRUE(f->pnlEditor->isVisibleTo(f));
    EXPECT_FALSE(f->DBGridEh1->isEnabled());
    f->mmoWSQK->setPlainText(text);
  };

  // Registering lists the stays without a registration; a text of 201 bytes
  // stays in the editor, 200 bytes are taken; a second row left blank.
  QTest::mouseClick(f->btnRegister, Qt::LeftButton);
  EXPECT_EQ(f->EditMode(), 1);
  EXPECT_EQ(f->EcombSFDJ->currentText(), "未登记");
  EXPECT_TRUE(f->btnSave->isEnabled());
  EXPECT_FALSE(f->btnRegister->isEnabled());
  int row = rowOf("0000000112");
  ASSERT_GE(row, 0);
  const QString hundred(100, QChar(0x4F24));  // 伤
  editRow(row, hundred + "x");
  EXPECT_EQ(f->lblCount->text(), "已使用 201 字节,剩余 -1 字节！");
  EXPECT_FALSE(f->btnMemoCancel->isVisibleTo(f));
  QTest::mouseClick(f->btnMemoOK, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("字节长度为201,超过200字节,无法保存！"));
  EXPECT_TRUE(f->pnlEditor->isVisibleTo(f));
  f->mmoWSQK->setPlainText(hundred);
  QTest::mouseClick(f->btnMemoOK, Qt::LeftButton);
  EXPECT_FALSE(f->pnlEditor->isVisibleTo(f));
  EXPECT_EQ(f->RowText(row), hundred);
  // Cancelling the mode drops the text and writes nothing.
  QTest::mouseClick(f->btnCancel, Qt::LeftButton);
  EXPECT_EQ(f->EditMode(), 0);
  EXPECT_EQ(Registrations(injured), 0);
  EXPECT_EQ(f->EcombSFDJ->currentText(), "全部");

  QTest::mouseClick(f->btnRegister, Qt::LeftButton);
  row = rowOf("0000000112");
  editRow(row, QStringLiteral("骑车摔倒致右胫骨骨折"));
  QTest::mouseClick(f->btnMemoOK, Qt::LeftButton);
  messages.clear();
  QTest::mouseClick(f->btnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(f->EditMode(), 0);
  EXPECT_EQ(Registrations(injured), 1);
  EXPECT_EQ(Text(injured), "骑车摔倒致右胫骨骨折");
  // Only the row with a text was registered.
  EXPECT_EQ(db().scalar("select count(*) from ZY_RYDJB0").toInt(), 1);

  // Changing it.
  QTest::mouseClick(f->btnChange, Qt::LeftButton);
  EXPECT_EQ(f->EditMode(), 2);
  ASSERT_EQ(f->model->rowCount(), 1);
  editRow(0, QStringLiteral("骑车摔倒致右胫骨骨干骨折"));
  QTest::mouseClick(f->btnMemoOK, Qt::LeftButton);
  EXPECT_TRUE(f->RowChanged(0));
  QTest::mouseClick(f->btnSave, Qt::LeftButton);
  EXPECT_EQ(f->EditMode(), 0);
  EXPECT_EQ(Text(injured), "骑车摔倒致右胫骨骨干骨折");
  EXPECT_EQ(db().scalar("select XGR000 from ZY_RYDJB0 where ZYID00 = :z", {{":z", injured}}).toInt(), 0);

  // Viewing: the editor is read-only and has its 取消.
  row = rowOf("0000000112");
  f->DBGridEh1->setCurrentIndex(f->model->index(row, 8));
  f->EditInjuryText();
  QApplication::processEvents();
  EXPECT_TRUE(f->mmoWSQK->isReadOnly());
  EXPECT_TRUE(f->btnMemoCancel->isVisibleTo(f));
  QTest::mouseClick(f->btnMemoCancel, Qt::LeftButton);
  EXPECT_FALSE(f->pnlEditor->isVisibleTo(f));
  EXPECT_TRUE(f->DBGridEh1->isEnabled());
  // Another column opens no editor.
  f->DBGridEh1->setCurrentIndex(f->model->index(row, 1));
  f->EditInjuryText();
  EXPECT_FALSE(f->pnlEditor->isVisibleTo(f));

  // 导出: the list through the grid printer, under its titles.
  his::testing::DialogAnswerer answerer;
  answerer.answer({[](QDialog* d) { d->close(); }});
  QTest::mouseClick(f->btnExport, Qt::LeftButton);
  answerer.stop();
  EXPECT_EQ(answerer.titles.size(), 1);
  const printing::GridData& printed = printing::PrintGridData();
  const QString today = QDate::currentDate().toString("yyyy.MM.dd");
  EXPECT_EQ(printed.title, "外伤病人登记表");
  EXPECT_EQ(printed.subtitle, "入院日期:" + today + "-" + today);
  EXPECT_EQ(printed.footer1, "制表人:" + Session().OperatorName + QString(21, ' ') + "打印日期:" + today);
  ASSERT_TRUE(printed.grid.has_value());
  EXPECT_EQ(printed.grid->rows.size(), size_t(f->model->rowCount()));
  // An empty list exports nothing.
  f->edtZYH->setText("none");
  f->RefreshList();
  answerer.answer({[](QDialog* d) { d->close(); }});
  QTest::mouseClick(f->btnExport, Qt::LeftButton);
  answerer.stop();
  EXPECT_TRUE(answerer.titles.isEmpty());
}

HIS_INSTANTIATE_DB_TEST(TraumaRegistrationTest);

}  // namespace
}  // namespace his::insurance
