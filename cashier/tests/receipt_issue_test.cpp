// The receipt keeper's ranges: the save's rules (digits, order, the current
// number inside, no overlap with another holder's or a voided range, a drawn
// range's fixed parts, a stopped range untouched), one range in use per kind
// and holder, the stop, the list's states and colours, the papers used from
// a range in numeric order, the holder's password, the hand-over to the
// electronic-bill service, and two keepers or a keeper and a desk at once.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <thread>

#include "cashier/receipt_issue_form.h"
#include "cashier/receipt_issue_service.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/params/system_params.h"
#include "core/widgets/lookup_edit.h"
#include "core/session/session_state.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/recording_presenter.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::cashier;
using his::schema::procedures::DrawPaper;
using his::schema::procedures::DrawnPaper;
using his::testing::DbTest;
using his::testing::OnWorkstation;

namespace {

constexpr int kLi = 2001, kWang = 2002, kKeeper = 2009;

class ReceiptIssueTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    saved_ = Session();
    Session().OperatorId = kKeeper;
    Session().OperatorName = QStringLiteral("赵保管");
    // The stock is this test's own.
    db().exec("delete from BM_PJLYQK");
    db().exec("delete from ZY_PJSYQK");
    for (const auto& [id, name] : {std::pair<int, const char*>{kLi, "李收费"}, {kWang, "王收费"}, {kKeeper, "赵保管"}})
      db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, YGXZ00) "
                "values (:n, :b, :m, :m, 101, '1', '3')",
                {{":n", id}, {":b", QString::number(id)}, {":m", QString::fromUtf8(name)}});
    db().commit();
  }
  void TearDown() override {
    if (!IsSkipped()) Session() = saved_;
    SysParams.reset();
    DbTest::TearDown();
  }
  void addRange(qint64 id, int kind, int holder, const QString& first, const QString& last, const QString& current,
                const QString& inUse = "Y", const QString& stopped = QString(), const QString& prefix = " ") {
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, PJTZRQ, "
              "CZY000, FSJKBZ) values (:id, :k, :h, :p, :f, :l, :c, :y, '20261201', :t, 2009, '0')",
              {{":id", id}, {":k", kind}, {":h", holder}, {":p", prefix}, {":f", first}, {":l", last}, {":c", current},
               {":y", inUse}, {":t", stopped.isEmpty() ? QVariant(QString()) : QVariant(stopped)}});
    db().commit();
  }
  RangeEdit edit(const char* op, qint64 id, int holder, const char* first, const char* last, const char* current,
                 const char* kind = "住院发票", const char* prefix = "") {
    return {op, id, QString::fromUtf8(kind), holder, prefix, first, last, current, kKeeper, "20261202"};
  }
  int ranges() { return db().scalar("select count(*) from BM_PJLYQK").toInt(); }
  QString col(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toString().trimmed(); }
  // The whole stock as text, to show that a refusal wrote nothing.
  QString stock() {
    QStringList out;
    QSqlQuery q = db().select("select PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJTZRQ from "
                              "BM_PJLYQK order by PJLYID");
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < 9; ++i) row << q.value(i).toString().trimmed();
      out << row.join(',');
    }
    return out.join('|');
  }

  SessionState saved_;
};

// Each refusal of the save, with its text, and nothing written.
TEST_P(ReceiptIssueTest, TheSaveRefusesWhatWouldBreakTheStock) {
  addRange(10, 3, kWang, "00000001", "00000100", "00000001");
  addRange(11, 3, kWang, "00000201", "00000300", "00000201", "N", "20261130");  // voided
  addRange(12, 3, kLi, "00000401", "00000500", "00000450", "Y", QString(), " ");
  db().exec("update BM_PJLYQK set PJSCH0 = '00000449' where PJLYID = 12");  // papers drawn
  db().commit();
  struct Case {
    RangeEdit e;
    QString text;
  } cases[] = {
      {edit("1", 0, kLi, "00000050", "00000150", "00000050"), "票据号段与王收费领用的票据号段[00000001-00000100]重叠,请重新输入!"},
      {edit("1", 0, kLi, "00000250", "00000260", "00000250"), "票据号段与王收费领用的票据号段[00000201-00000300]重叠,请重新输入!"},
      {edit("1", 0, kLi, "0000A001", "00000900", "00000900"), "起始号、终止号和当前号必须是18位以内的数字!"},
      {edit("1", 0, kLi, "1234567890123456789", "1234567890123456790", "1234567890123456789"),
       "起始号、终止号和当前号必须是18位以内的数字!"},
      {edit("1", 0, kLi, "00000900", "00000800", "00000900"), "起始号不能大于终止号!"},
      {edit("1", 0, kLi, "00000601", "00000700", "00000702"), "当前号[00000702]不在起始号[00000601]与终止号[00000700]之间!"},
      {edit("1", 0, kLi, "00000601", "00000700", "00000600"), "当前号[00000600]不在起始号[00000601]与终止号[00000700]之间!"},
      {edit("1", 0, 4242, "00000601", "00000700", "00000601"), "领用人[4242]不存在,请重新输入收费员!"},
      {edit("1", 0, kLi, "00000601", "00000700", "00000601", "没有这种票据"), "票据类别[没有这种票据]不存在!"},
      {edit("2", 11, kWang, "00000201", "00000300", "00000201"), "该票据已停止使用,不能进行修改操作!"},
      {edit("3", 11, kWang, "00000201", "00000300", "00000201"), "该票据已停止使用,不能进行删除操作!"},
      {edit("3", 12, kLi, "00000401", "00000500", "00000450"), "该票据已有使用记录,不能删除!"},
      {edit("2", 12, kLi, "00000402", "00000500", "00000450"), "该票据已有使用记录,票据类别、领用人、前缀和起始号不能修改!"},
      {edit("2", 12, kWang, "00000401", "00000500", "00000450"), "该票据已有使用记录,票据类别、领用人、前缀和起始号不能修改!"},
      {edit("2", 12, kLi, "00000401", "00000500", "00000450", "预交金收据"),
       "该票据已有使用记录,票据类别、领用人、前缀和起始号不能修改!"},
      {edit("2", 12, kLi, "00000401", "00000500", "00000450", "住院发票", "FK"),
       "该票据已有使用记录,票据类别、领用人、前缀和起始号不能修改!"},
      {edit("2", 12, kLi, "00000401", "00000448", "00000450"), "当前号[00000450]不在起始号[00000401]与终止号[00000448]之间!"},
      {edit("2", 12, kLi, "00000401", "00000449", "00000449"), "该票据已有使用记录,当前号只能由使用或作废票据改变!"},
      {edit("2", 12, kLi, "00000401", "00000500", "00000460"), "该票据已有使用记录,当前号只能由使用或作废票据改变!"},
      {edit("2", 4711, kLi, "00000401", "00000500", "00000450"), "票据领用记录[4711]不存在!"},
  };
  const QString before = stock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const StockOutcome o = SaveRange(db(), c.e);
    EXPECT_EQ(o.message.toStdString(), c.text.toStdString());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(stock(), before);
  }
  // Another prefix is another book: the same numbers are free there.
  EXPECT_TRUE(SaveRange(db(), edit("1", 0, kLi, "00000050", "00000150", "00000050", "住院发票", "FK")).ok());
  // A drawn range's last number moves out, down to the last drawn.
  EXPECT_TRUE(SaveRange(db(), edit("2", 12, kLi, "00000401", "00000449", "00000450")).ok());
  EXPECT_EQ(col("select PJZZH0 from BM_PJLYQK where PJLYID = 12"), "00000449");
}

// A new range is in use when its holder has none of its kind in use; an
// undrawn one may change everything and be deleted; the one-in-use rule
// holds for a change of holder too.
TEST_P(ReceiptIssueTest, NewRangesAndUndrawnOnes) {
  qint64 first = 0, second = 0;
  ASSERT_TRUE(SaveRange(db(), edit("1", 0, kLi, "001", "100", "001"), &first).ok());
  ASSERT_TRUE(SaveRange(db(), edit("1", 0, kLi, "101", "200", "101"), &second).ok());
  EXPECT_EQ(col("select SYBZ00 from BM_PJLYQK where PJLYID = :id", {{":id", first}}), "Y");
  EXPECT_EQ(col("select SYBZ00 from BM_PJLYQK where PJLYID = :id", {{":id", second}}), "N");
  EXPECT_EQ(col("select PJFFRQ from BM_PJLYQK where PJLYID = :id", {{":id", first}}), "20261202");
  EXPECT_EQ(col("select CZY000 from BM_PJLYQK where PJLYID = :id", {{":id", first}}), QString::number(kKeeper));
  // Wang gets a range in use; Li's range in use may not move to him.
  qint64 wangs = 0;
  ASSERT_TRUE(SaveRange(db(), edit("1", 0, kWang, "201", "300", "201"), &wangs).ok());
  EXPECT_EQ(SaveRange(db(), edit("2", first, kWang, "001", "100", "001")).message,
            "数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!");
  // Undrawn: the current number and the first change; then it goes.
  ASSERT_TRUE(SaveRange(db(), edit("2", first, kLi, "002", "100", "050")).ok());
  EXPECT_EQ(col("select PJDQH0 from BM_PJLYQK where PJLYID = :id", {{":id", first}}), "050");
  ASSERT_TRUE(SaveRange(db(), edit("3", first, kLi, "002", "100", "050")).ok());
  EXPECT_EQ(ranges(), 2);
}

// In and out of use, the stop, the list's states and colours.
TEST_P(ReceiptIssueTest, TheStatesOfARange) {
  addRange(20, 3, kLi, "001", "100", "001", "Y");
  addRange(21, 3, kLi, "101", "200", "101", "N");
  addRange(22, 3, kLi, "201", "300", "301", "N", "20261201");
  struct Case {
    QString state;
    QList<qint64> ids;
  } lists[] = {{kRangesInUse, {20}}, {kRangesNotInUse, {21}}, {kRangesStopped, {22}}, {kRangesAll, {20, 21, 22}}};
  for (const Case& c : lists) {
    RangeFilter f;
    f.state = c.state;
    f.from = "20261101";
    f.to = "20261231";
    QList<qint64> got;
    for (const QVariantMap& r : LoadRanges(db(), f)) got << r.value("PJLYID").toLongLong();
    EXPECT_EQ(got, c.ids) << c.state.toStdString();
  }
  RangeFilter mine{kRangesAll, "住院发票", "李收费", "赵保管", "20261201", "20261201"};
  const StockRows all = LoadRanges(db(), mine);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(RangeRowColour(all[0]), RangeColour::Plain);
  EXPECT_EQ(RangeRowColour(all[1]), RangeColour::NotInUse);
  EXPECT_EQ(RangeRowColour(all[2]), RangeColour::Stopped);
  mine.holderName = "王收费";
  EXPECT_TRUE(LoadRanges(db(), mine).isEmpty());

  const QString duplicate = "数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!";
  EXPECT_EQ(SetRangeInUse(db(), 21, true).message, duplicate);
  EXPECT_EQ(SetRangeInUse(db(), 22, true).message, "该票据已停止使用,不能进行启用或停用操作!");
  EXPECT_EQ(VoidRange(db(), 22).message, "该票据已停止使用,不能再次作废!");
  EXPECT_TRUE(SetRangeInUse(db(), 20, false).ok());
  EXPECT_TRUE(SetRangeInUse(db(), 21, true).ok());
  EXPECT_EQ(col("select SYBZ00 from BM_PJLYQK where PJLYID = 21"), "Y");
  EXPECT_TRUE(VoidRange(db(), 21).ok());
  EXPECT_EQ(col("select SYBZ00 || PJTZRQ from BM_PJLYQK where PJLYID = 21"),
            "N" + col("select SERVER_DATE() from DUAL"));
  EXPECT_FALSE(db().holdsWrites());
}

// The papers used from a range: its kind's papers of its holder inside its
// numbers (99 before 100 going down), since its issue day.
TEST_P(ReceiptIssueTest, TheUsageListComparesSerialsAsNumbers) {
  addRange(30, 8, kLi, "98", "100", "101", "N", "20261203");
  struct Paper {
    qint64 id;
    int kind, holder;
    const char* serial;
    const char* day;
  } papers[] = {{1, 8, kLi, "98", "20261201"},  {2, 8, kLi, "99", "20261202"}, {3, 8, kLi, "100", "20261203"},
                {4, 8, kLi, "101", "20261203"}, {5, 8, kWang, "99", "20261203"}, {6, 4, kLi, "99", "20261203"},
                {7, 8, kLi, "97", "20261203"},  {8, 8, kLi, "E99", "20261203"}, {9, 8, kLi, "99", "20261130"}};
  for (const Paper& p : papers)
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, CZY000, DYRQ00, PJZT00, JKDID0) values (:id, :k, :x, :h, "
              ":d, '0', 0)",
              {{":id", p.id}, {":k", p.kind}, {":x", p.serial}, {":h", p.holder}, {":d", p.day}});
  db().commit();
  RangeFilter f{kRangesAll, "", "", "", "20261201", "20261201"};
  const StockRows r = LoadRanges(db(), f);
  ASSERT_EQ(r.size(), 1);
  QStringList serials;
  const GridRowSet used = RangeUsage(db(), r[0]);
  for (int i = 0; i < used.rowCount(); ++i) serials << used.text(i, used.fieldIndex("PJXH00"));
  EXPECT_EQ(serials, (QStringList{"100", "99", "98"}));
}

TEST_P(ReceiptIssueTest, TheHoldersPasswordIsCheckedWithoutDecodingIt) {
  db().exec("update BM_YGBM00 set YHKL00 = :d where YGBH00 = 2001", {{":d", MakePasswordDigest(kLi, "Li#2026")}});
  db().exec("update BM_YGBM00 set YHKL00 = null, DLMM00 = :p where YGBH00 = 2002", {{":p", EncodePassword("wang")}});
  db().commit();
  struct Case {
    int employee;
    const char* typed;
    bool right;
  } cases[] = {{kLi, "Li#2026", true}, {kLi, " Li#2026 ", true}, {kLi, "li#2026", false}, {kLi, "", false},
               {kWang, "wang", true},  {kWang, "Wang", false},   {4242, "", false}};
  for (const Case& c : cases)
    EXPECT_EQ(HolderPasswordMatches(db(), c.employee, c.typed), c.right) << c.employee << " " << c.typed;
}

// 下发 and 回退: kinds 8 and 9 at the service, the range marked; a refusal
// or an unreachable service leaves it as it was.
TEST_P(ReceiptIssueTest, AnInvoiceRangeGoesToTheElectronicBillServiceAndBack) {
  addRange(40, 3, kLi, "001", "100", "001");
  const QString script = QDir(programDir()).filePath("ebill.ini");
  setLoginIni("EBILL", "STANDIN", "ebill.ini");
  EBillSettings s;
  s.ZY_SFQYXPJJK = "Y";
  s.operatorId = kKeeper;
  his::testing::RecordingPresenter said;
  struct Case {
    const char* connect;
    const char* call;
    bool issue;
    const char* mark;
    const char* text;
  } cases[] = {
      {"4", "0", true, "0", "新财政发票远程连接失败,无法正常下发票据！"},
      {"0", "3", true, "0", ""},
      {"0", "0", true, "1", ""},
      {"4", "0", false, "1", "新财政发票远程连接失败,无法正常回退票据！"},
      {"0", "0", false, "2", ""},
  };
  for (const Case& c : cases) {
    IniFile::writeValue(script, "CONNECT", "RESULT", c.connect);
    IniFile::writeValue(script, "CALL", "RESULT", c.call);
    const StockOutcome o = SendRangeToEBill(db(), s, 40, c.issue);
    EXPECT_EQ(o.message, QString::fromUtf8(c.text));
    EXPECT_EQ(o.ok(), QString(c.connect) == "0" && QString(c.call) == "0");
    EXPECT_FALSE(db().holdsWrites());
    EXPECT_EQ(col("select FSJKBZ from BM_PJLYQK where PJLYID = 40"), c.mark);
  }
  QFile calls(QDir(programDir()).filePath("ebill_calls.txt"));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(calls.readAll());
  EXPECT_TRUE(log.contains("|8|1|") && log.contains("|9|1|")) << log.toStdString();
}

// The keeper's desk: a range added through the dialog with the holder's
// password asked (a wrong one first), put out of use, refused a second
// range in use, and voided.
TEST_P(ReceiptIssueTest, TheKeepersDeskAddsStartsStopsAndVoidsARange) {
  db().exec("update BM_YGBM00 set YHKL00 = :d where YGBH00 = 2001", {{":d", MakePasswordDigest(kLi, "Li#2026")}});
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_PJLYXYLYQR', 'Y')");
  db().commit();
  SysParams = std::make_unique<Tparameter>(QStringLiteral("ZYSF"));
  addRange(50, 8, kLi, "0001", "0100", "0001", "N");
  his::testing::RecordingPresenter said;
  said.defaultYes = true;
  TfrmZYSF_PJGL00 desk;
  desk.show();
  desk.edPJZT00->setCurrentText(kRangesAll);
  desk.edFromDate->setDate(QDate(2026, 12, 1));
  desk.LoadRanges();
  ASSERT_EQ(desk.Ranges().size(), 1);
  EXPECT_EQ(desk.DBGrid1->item(0, 1)->foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(desk.BtnOperate->text(), "启用(&F)");

  his::testing::DialogAnswerer answer;
  int typed = 0;
  answer.answer({[&](QDialog* d) {
    auto* edit = static_cast<TfrmZYSF_PJGL00_Edit00*>(d);
    edit->edPJLXMC->setCurrentText("住院发票");
    edit->edPJQSH0->setText("00000001");
    emit edit->edPJQSH0->editingFinished();
    edit->edPJZZH0->setText("00000050");
    edit->edSFY000->setText("李收费");
    edit->edZWXM00->setText(QString::number(kLi));
    // The confirmation opens inside the save: answered as it comes.
    QTimer::singleShot(0, [&] {
      auto* confirm = qobject_cast<TfrmZYSF_CZYQR0*>(QApplication::activeModalWidget());
      if (!confirm) return;
      confirm->edPassword->setText(typed++ == 0 ? "wrong" : "Li#2026");
      confirm->BtnOKClick();
      if (confirm->result() != QDialog::Accepted) {
        confirm->edPassword->setText("Li#2026");
        confirm->BtnOKClick();
      }
    });
    edit->BtnOKClick();
  }});
  desk.BtnAddClick();
  answer.stop();
  EXPECT_TRUE(said.sawText("您所输入的口令不对,请重新输入!")) << said.texts().join('|').toStdString();
  ASSERT_EQ(col("select count(*) from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 2001"), "1");
  EXPECT_EQ(col("select SYBZ00 || PJDQH0 from BM_PJLYQK where PJLXBM = 3"), "Y00000001");
  ASSERT_EQ(desk.Ranges().size(), 2);

  // The deposit range cannot start beside... it can: another kind. Start it,
  // then a second deposit range of Li's is refused.
  desk.SelectRow(desk.Ranges()[0].value("PJLXBM").toInt() == 8 ? 0 : 1);
  desk.ToggleInUse();
  EXPECT_EQ(col("select SYBZ00 from BM_PJLYQK where PJLYID = 50"), "Y");
  addRange(51, 8, kLi, "0101", "0200", "0101", "N");
  desk.LoadRanges();
  for (int r = 0; r < desk.Ranges().size(); ++r)
    if (desk.Ranges()[r].value("PJLYID").toLongLong() == 51) desk.SelectRow(r);
  said.clear();
  desk.ToggleInUse();
  EXPECT_TRUE(said.sawText("数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!"))
      << said.texts().join("|").toStdString();
  EXPECT_EQ(col("select SYBZ00 from BM_PJLYQK where PJLYID = 51"), "N");
  // The void stops it; edit is then refused.
  desk.BtnVoidClick();
  EXPECT_EQ(col("select SYBZ00 from BM_PJLYQK where PJLYID = 51"), "N");
  EXPECT_FALSE(col("select PJTZRQ from BM_PJLYQK where PJLYID = 51").isEmpty());
  said.clear();
  desk.BtnEditClick();
  EXPECT_EQ(said.texts(), QStringList{"该票据已停止使用,不能进行修改操作!"});
  EXPECT_FALSE(desk.BtnOperate->isEnabled());
}

// Two keepers at once on PostgreSQL: of two ranges of one kind and holder
// put in use, and of two overlapping ranges added for two cashiers, one
// lands and the other is refused; a change of a range waits for a desk
// drawing from it and then finds it drawn.
TEST_P(ReceiptIssueTest, TwoKeepersAtOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  addRange(60, 3, kLi, "001", "100", "001", "N");
  addRange(61, 3, kLi, "101", "200", "101", "N");
  const ConnectionSettings settings = db().settings();
  // This connection holds the kind while both keepers start.
  db().select("select PLBH00 from BM_PJLXB0 where PLBH00 = 3 for update").finish();
  StockOutcome a, b;
  std::thread one([&] { OnWorkstation(settings, "keeper_a", [&](Database& d) { a = SetRangeInUse(d, 60, true); }); });
  std::thread two([&] { OnWorkstation(settings, "keeper_b", [&](Database& d) { b = SetRangeInUse(d, 61, true); }); });
  EXPECT_TRUE(his::testing::WorkstationsWaitOnALock(settings, db().sessionId(), 2, 10000));
  db().rollback();
  one.join();
  two.join();
  EXPECT_NE(a.ok(), b.ok());
  EXPECT_EQ(col("select count(*) from BM_PJLYQK where PJSYR0 = 2001 and SYBZ00 = 'Y'"), "1");

  db().select("select PLBH00 from BM_PJLXB0 where PLBH00 = 8 for update").finish();
  std::thread three([&] {
    OnWorkstation(settings, "keeper_c", [&](Database& d) { a = SaveRange(d, edit("1", 0, kLi, "0001", "0100", "0001", "预交金收据")); });
  });
  std::thread four([&] {
    OnWorkstation(settings, "keeper_d", [&](Database& d) { b = SaveRange(d, edit("1", 0, kWang, "0050", "0150", "0050", "预交金收据")); });
  });
  EXPECT_TRUE(his::testing::WorkstationsWaitOnALock(settings, db().sessionId(), 2, 10000));
  db().rollback();
  three.join();
  four.join();
  EXPECT_NE(a.ok(), b.ok());
  EXPECT_TRUE((a.ok() ? b : a).message.contains("重叠"));
  EXPECT_EQ(col("select count(*) from BM_PJLYQK where PJLXBM = 8"), "1");

  // A desk draws from Li's range in use and holds it; the keeper's change of
  // its current number waits, then is refused as the range is drawn.
  const qint64 inUse = col("select PJLYID from BM_PJLYQK where PJSYR0 = 2001 and PJLXBM = 3 and SYBZ00 = 'Y'").toLongLong();
  const QString first = col("select PJQSH0 from BM_PJLYQK where PJLYID = :id", {{":id", inUse}});
  const QString last = col("select PJZZH0 from BM_PJLYQK where PJLYID = :id", {{":id", inUse}});
  ASSERT_TRUE(DrawPaper(db(), {3, kLi, first}).ok());
  StockOutcome moved;
  std::thread keeper([&] {
    OnWorkstation(settings, "keeper_e", [&](Database& d) {
      moved = SaveRange(d, {"2", inUse, "住院发票", kLi, "", first, last,
                            QString::number(first.toInt() + 5).rightJustified(3, '0'), kKeeper, "20261202"});
    });
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(settings, db().sessionId(), 10000));
  db().commit();
  keeper.join();
  EXPECT_EQ(moved.message, "该票据已有使用记录,当前号只能由使用或作废票据改变!");
}

HIS_INSTANTIATE_DB_TEST(ReceiptIssueTest);

}  // namespace
