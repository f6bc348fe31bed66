// The arrears of discharged patients on a set counted by hand, over
// 2031-05-01 00:00:00 to 2031-05-02 17:00:00 (settled lines by invoice item:
// 01 床位费, 03 检查费, 04 化验费, 07 护理费, 09 西药费 a drug):
//   stay 9401 内科病区  05-01 10:00  bed 60.00, saline 30.00, blood count
//                                    10.00; deposits 50.00, owes 50.00:
//                                    30.00 / 15.00 / 5.00
//   stay 9402 外科病区  05-02 17:00:00 (the end second), of the east branch's
//                                    department: bed, ECG and nursing 10.00
//                                    each, owes 10.00: 3.34 / 3.33 / 3.33
//   stay 9403 内科病区  05-02 17:00:01, after the end: owes 7.00
//   stay 9404 外科病区  05-01, owed 9.00 but cancelled
//   stay 9405 内科病区  05-01, settled owing nothing
//   stay 9406 内科病区  05-01 12:00, bed 20.00, owes 20.00, settled by an
//                                    operator of no employee row
// The period's arrears: 80.00; by item 01 53.34, 03 3.33, 04 5.00, 07 3.33,
// 09 15.00 (the drugs); 内科病区 70.00, 外科病区 10.00.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "reports/income/discharge_arrears_report.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using report_framework::TfrmReportWindow;

struct Settled {
  int item;
  const char* amount;
};

class DischargeArrearsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    params_ = Params();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '东院', '东院')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00) values (299, '东院内科', '1002', '1')");
    settle(9401, 301, 201, "20310501", "10:00:00", "50", "50", {{1, "60"}, {26, "30"}, {10, "10"}});
    settle(9402, 302, 299, "20310502", "17:00:00", "10", "0", {{1, "10"}, {6, "10"}, {21, "10"}});
    settle(9403, 301, 201, "20310502", "17:00:01", "7", "0", {{1, "7"}});
    settle(9404, 302, 201, "20310501", "11:00:00", "9", "0", {{1, "9"}});
    db().exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = '20310502', QXSJ00 = '09:00:00' where JZDH00 = 9504");
    settle(9405, 301, 201, "20310501", "11:30:00", "0", "20", {{1, "20"}});
    settle(9406, 301, 201, "20310501", "12:00:00", "20", "0", {{1, "20"}}, 9999);
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    Params() = params_;
    DbTest::TearDown();
  }
  // A stay and its discharge settlement JZDH00 = stay + 100 with its
  // settled lines, its deposits and what it left owing.
  void settle(qint64 stay, int ward, int department, const char* day, const char* time, const char* owed, const char* deposits,
              const std::vector<Settled>& lines, int oper = 1001) {
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, BRJTDZ) values (:b, :xm, '女', 1, :addr)",
              {{":b", stay}, {":xm", QStringLiteral("病人%1").arg(stay)}, {":addr", QStringLiteral("幸福路%1号").arg(stay)}});
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, DQBQ00, DQKS00, FBBH00, RYCWH0, BRZT00, RYRQ00, SJRYRQ,"
              " CYDJRQ, SJCYRQ, CYRQ00) values (:z, :z2, :no, :name, :w, :k, 1, 'C1', '3', '20310420', '20310420', :day, :day2,"
              " :day3)",
              {{":z", stay}, {":z2", stay}, {":no", QStringLiteral("00000%1").arg(stay)}, {":name", QStringLiteral("病人%1").arg(stay)},
               {":w", ward}, {":k", department}, {":day", QString::fromLatin1(day)}, {":day2", QString::fromLatin1(day)},
               {":day3", QString::fromLatin1(day)}});
    Money total;
    for (const Settled& l : lines) {
      total += *Money::parse(QString::fromLatin1(l.amount));
      db().exec("insert into ZY_JZSRMX (JZDH00, XMBH00, KDKS00, KDBQ00, ZXKS00, KDYS00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00)"
                " values (:n, :i, :k, :w, 0, 0, :a, :a2, 0, 0, 0)",
                {{":n", stay + 100}, {":i", l.item}, {":k", department}, {":w", ward}, {":a", QString::fromLatin1(l.amount)},
                 {":a2", QString::fromLatin1(l.amount)}});
    }
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, BRZJE0, HJJE00, YSZJE0, ZZZJE0, CYQFJE, JZRQ00, JZSJ00,"
              " JZY000, QXBZ00) values (:n, :z, :z2, 1, :t, :t2, :d, 0, :q, :day, :time, :op, '0')",
              {{":n", stay + 100}, {":z", stay}, {":z2", stay}, {":t", total.toVariant()}, {":t2", total.toVariant()},
               {":d", QString::fromLatin1(deposits)}, {":q", QString::fromLatin1(owed)}, {":day", QString::fromLatin1(day)},
               {":time", QString::fromLatin1(time)}, {":op", oper}});
  }
  // A batch's rows: the key and its non-empty figures ("9401 01=30.00 …
  // XMHJ00=50.00 YPHJ00=15.00"), in key order.
  QStringList batch(const char* procedure, qint64 ward) {
    StoredProc p(db(), procedure);
    p.set("AS_KSRQ00", "20310501").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310502").set("AS_JSSJ00", "17:00:00");
    p.set("AS_BQDM00", ward);
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    QStringList out;
    QSqlQuery q = db().select("select * from BM_YYSFTJ where ID0000 = :b order by BMBH00", {{":b", p.get("AD_ID0000")}});
    while (q.next()) {
      QStringList row{q.value(QStringLiteral("BMBH00")).toString()};
      for (int n = 1; n <= 129; ++n) {
        const QString field = QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
        if (!q.value(field).isNull()) row << field.mid(4) + QLatin1Char('=') + Money::fromVariant(q.value(field)).toString(2);
      }
      row << QStringLiteral("XMHJ00=") + Money::fromVariant(q.value(QStringLiteral("XMHJ00"))).toString(2);
      row << QStringLiteral("YPHJ00=") + Money::fromVariant(q.value(QStringLiteral("YPHJ00"))).toString(2);
      out << row.join(' ');
    }
    q.finish();
    db().rollback();
    return out;
  }
  template <class Make>
  std::unique_ptr<TfrmReportWindow> open(Make make) {
    std::unique_ptr<TfrmReportWindow> w(make(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 5, 1));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate(2031, 5, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  }
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
  static QStringList shownCaptions(const GridModel* m) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->column(c).visible) out << m->column(c).caption;
    return out;
  }
  SessionState session_;
  SystemParamValues params_;
};

TEST_P(DischargeArrearsTest, TheProceduresSpreadEachStaysArrearsOverItsItems) {
  const QString total = QStringLiteral("999999999 01=53.34 03=3.33 04=5.00 07=3.33 09=15.00 XMHJ00=80.00 YPHJ00=15.00");
  EXPECT_EQ(batch("SP_ZY_CYBRQFTJ", -1),
            (QStringList{"9401 01=30.00 04=5.00 09=15.00 XMHJ00=50.00 YPHJ00=15.00",
                         "9402 01=3.34 03=3.33 07=3.33 XMHJ00=10.00 YPHJ00=0.00", "9406 01=20.00 XMHJ00=20.00 YPHJ00=0.00",
                         total}));
  EXPECT_EQ(batch("SP_ZY_CYBRQFTJ", 302),
            (QStringList{"9402 01=3.34 03=3.33 07=3.33 XMHJ00=10.00 YPHJ00=0.00",
                         "999999999 01=3.34 03=3.33 07=3.33 XMHJ00=10.00 YPHJ00=0.00"}));
  EXPECT_EQ(batch("SP_ZY_CYBRQFTJBQ", -1),
            (QStringList{"301 01=50.00 04=5.00 09=15.00 XMHJ00=70.00 YPHJ00=15.00",
                         "302 01=3.34 03=3.33 07=3.33 XMHJ00=10.00 YPHJ00=0.00", total}));
  // A malformed period is refused.
  StoredProc p(db(), "SP_ZY_CYBRQFTJ");
  p.set("AS_KSRQ00", "2031-05-01").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310502").set("AS_JSSJ00", "17:00:00");
  p.set("AS_BQDM00", -1);
  p.exec();
  EXPECT_FALSE(p.succeeded());
  db().rollback();
}

// The list: each stay, the one settled by an operator of no employee row
// too, and the total row of the same stays; the ward as typed, the branch.
TEST_P(DischargeArrearsTest, TheListsTotalRowCountsEveryRow) {
  auto w = open(NewDischargeArrearsList);
  w->BtnQueryClick();
  const QStringList fields{"ZYH000", "DQBQMC", "FYHJJE", "YJZJE0", "QFJE00", "CYRQ00", "JZYXM0"};
  EXPECT_EQ(rows(w->Result, fields),
            (QStringList{"000009401 内科病区 100.00 50.00 50.00 20310501 王收费", "000009402 外科病区 30.00 .00 10.00 20310502 王收费",
                         "000009406 内科病区 20.00 .00 20.00 20310501 ", "  合   计  150.00 50.00 80.00  "}));
  EXPECT_EQ(shownCaptions(w->Result), (QStringList{"住院号", "姓  名", "地    址", "病    区", "入院日期", "出院日期", "合计", "预交金",
                                                   "欠  费", "出院结算日期", "出院结算人"}));
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  // A ward typed that the list does not hold still filters by its text.
  auto* ward = w->findChild<QComboBox*>(QStringLiteral("edBQMC00"));
  ward->setEditText(QStringLiteral("外科病区"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"ZYH000", "QFJE00"}), (QStringList{"000009402 10.00", " 10.00"}));
  ward->setEditText(QStringLiteral("无此病区"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"ZYH000", "QFJE00"}), (QStringList{" "}));
  // The east branch: the stay of its department alone.
  ward->setCurrentIndex(0);
  w->edYYJC00->setCurrentIndex(w->edYYJC00->findText(QStringLiteral("东院")));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"ZYH000", "QFJE00"}), (QStringList{"000009402 10.00", " 10.00"}));

  // The list on the report form, the grid printer with the ward.
  w->edYYJC00->setCurrentIndex(0);
  w->BtnQueryClick();
  w->BtnPrint->click();
  QString printed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(printed.contains(QStringLiteral("市一院(全部)出院欠费病人报表"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("日期:2031-05-01 00:00:00 至 2031-05-02 17:00:00")));
  EXPECT_TRUE(printed.contains(QStringLiteral("分管院长:")));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院(全部)出院欠费病人报表所有病区"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("出院时间:2031-05-01 00:00:00 至 2031-05-02 17:00:00"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: 王收费")));
}

// By item: the invoice items' titles, an item out of use and the columns
// blank in every row hidden; the split print on the report's own settings,
// else the grid printer.
TEST_P(DischargeArrearsTest, TheByItemWindowTitlesItsItemsAndSplits) {
  db().exec("update BM_FPXM00 set SYBZ00 = '1' where BH0000 = '07'");
  db().commit();
  Params().ParamCYBRQFMXBB_SFCF = QStringLiteral("Y");
  Params().ParamCYBRQFMXBBLS = 3;
  Params().ParamCYBRQFMXBBHS = 2;
  auto w = open(NewDischargeArrearsByItem);
  w->BtnQueryClick();
  EXPECT_EQ(shownCaptions(w->Result),
            (QStringList{"住院号", "入院日期", "出院日期", "姓名", "病区", "床位费", "检查费", "化验费", "西药费", "合 计"}));
  EXPECT_EQ(rows(w->Result, {"ZYH000", "SJCYRQ", "XM0000", "SFXM01", "SFXM09", "XMHJ00"}),
            (QStringList{"000009401 2031-05-01 病人9401 30.00 15.00 50.00", "000009402 2031-05-02 病人9402 3.34  10.00",
                         "000009406 2031-05-01 病人9406 20.00  20.00", "  合   计  53.34 15.00 80.00"}));
  // Ten columns at three a page besides the first: three column pages of
  // two row pages.
  std::vector<printing::Workbook> printed;
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    printed.push_back(b);
    return QString();
  });
  w->BtnPrint->click();
  report_framework::SetSplitPrintSink({});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].maxCol, 4);
  EXPECT_EQ(printed[0].maxRow, 6 * 6);
  EXPECT_EQ(printed[0].text(1, 1), QStringLiteral("市一院出院病人欠费明细报表"));
  EXPECT_EQ(printed[0].text(2, 1), QStringLiteral("统计时间:2031-05-01 00:00:00 至 2031-05-02 17:00:00  第1页"));
  EXPECT_TRUE(printed[0].text(6, 1).startsWith(QStringLiteral("制单：")));
  EXPECT_EQ(printed[0].text(3, 1), QStringLiteral("住院号"));
  EXPECT_EQ(printed[0].text(3 + 6, 1), QStringLiteral("住院号"));
  // One ward; the split switched off: the grid printer.
  auto* ward = w->findChild<QComboBox*>(QStringLiteral("edBQMC00"));
  ward->setCurrentIndex(ward->findText(QStringLiteral("外科病区")));
  EXPECT_EQ(w->Result->rowCount(), 0);
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"ZYH000", "XMHJ00"}), (QStringList{"000009402 10.00", " 10.00"}));
  Params().ParamCYBRQFMXBB_SFCF = QStringLiteral("N");
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnPrint->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院出院病人欠费明细报表"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("分管院长:")));
}

// By ward: the items down with the total and each ward across, the totals
// last; printed in pages of R rows and the setting's wards less two.
TEST_P(DischargeArrearsTest, TheByWardSheetTransposesAndPages) {
  Params().ParamEJBBCFHS = 2;
  Params().ParamEJBBCFLS = 3;
  auto w = open(NewDischargeArrearsByWard);
  EXPECT_EQ(w->F1Book1.text(1, 1), QStringLiteral("出院病人欠费报表（按病区）"));
  EXPECT_EQ(w->F1Book1.maxRow, 2);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  w->BtnQueryClick();
  const printing::Workbook& s = w->F1Book1;
  // The thirteen invoice items on rows 4 to 16, the totals on 17, the
  // signatures on 18.
  ASSERT_EQ(s.maxRow, 18);
  ASSERT_EQ(s.maxCol, 4);
  const auto line = [&](int row) {
    QStringList cells;
    for (int c = 1; c <= s.maxCol; ++c) cells << s.text(row, c);
    return cells.join('|');
  };
  EXPECT_TRUE(s.text(2, 1).startsWith(QStringLiteral("日期：2031-05-01 00:00:00至2031-05-02 17:00:00 打印日期：")));
  EXPECT_EQ(line(3), QStringLiteral("发票项目| 合  计|内科病区|外科病区"));
  EXPECT_EQ(line(4), QStringLiteral("床位费|53.34|50.00|3.34"));
  EXPECT_EQ(line(5), QStringLiteral("诊查费|||"));
  EXPECT_EQ(line(6), QStringLiteral("检查费|3.33||3.33"));
  EXPECT_EQ(line(12), QStringLiteral("西药费|15.00|15.00|"));
  EXPECT_EQ(line(17), QStringLiteral(" 合  计|80.00|70.00|10.00"));
  EXPECT_TRUE(s.text(18, 1).trimmed().startsWith(QStringLiteral("制单：")));
  ASSERT_TRUE(w->SheetView);
  EXPECT_TRUE(w->SheetView->isVisible());
  // Fourteen data rows at two a page, two wards at one a page: fourteen pages.
  std::vector<printing::Workbook> printed;
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    printed.push_back(b);
    return QString();
  });
  w->BtnPrint->click();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].maxCol, 3);
  EXPECT_EQ(printed[0].maxRow, 14 * 6);
  EXPECT_EQ(printed[0].text(1, 1), QStringLiteral("市一院出院病人欠费报表（按病区）"));
  EXPECT_TRUE(printed[0].text(2, 1).endsWith(QStringLiteral("  第1页")));
  EXPECT_EQ(printed[0].text(3, 3), QStringLiteral("内科病区"));
  EXPECT_EQ(printed[0].text(6 + 3, 3), QStringLiteral("外科病区"));
  // The total row on the last row page.
  EXPECT_EQ(printed[0].text(12 * 6 + 5, 1), QStringLiteral(" 合  计"));
  EXPECT_TRUE(printed[0].text(6, 1).startsWith(QStringLiteral("分管院长:")));
  // A setting of two columns still takes one ward a page.
  Params().ParamEJBBCFLS = 2;
  w->BtnPrint->click();
  report_framework::SetSplitPrintSink({});
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[1].maxCol, 3);
  // A run cuts the sheet back first: a period of no arrears leaves its headers.
  w->edFromDate->setDate(QDate(2031, 6, 1));
  w->edToDate->setDate(QDate(2031, 6, 1));
  w->BtnQueryClick();
  EXPECT_EQ(w->F1Book1.text(3, 1), QStringLiteral("发票项目"));
  EXPECT_EQ(line(4), QStringLiteral("床位费|"));
  EXPECT_EQ(line(17), QStringLiteral(" 合  计|0.00"));
}

// One ward's page holds that ward alone.
TEST(ArrearsByWardPages, OneWardTakesOneColumnPage) {
  printing::Workbook shown;
  shown.maxCol = 3;
  shown.maxRow = 6;
  const QStringList cells[] = {{"发票项目", " 合  计", "内科病区"}, {"床位费", "5.00", "5.00"}, {" 合  计", "5.00", "5.00"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) shown.cell(3 + r, 1 + c).text = cells[r][c];
  const printing::Workbook pages = ArrearsByWardPages(shown, 25, 8, "T", "S", "F");
  EXPECT_EQ(pages.maxRow, 25 + 4);
  EXPECT_EQ(pages.text(3, 3), QStringLiteral("内科病区"));
  EXPECT_EQ(pages.text(5, 1), QStringLiteral(" 合  计"));
}

// Two PostgreSQL connections running the by-item procedure at once each
// see only their own batch.
TEST_P(DischargeArrearsTest, TwoConnectionsRunningTheByItemArrearsKeepTheirOwnBatch) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("arrears_second"));
  const auto start = [](Database& db) {
    StoredProc p(db, "SP_ZY_CYBRQFTJ");
    p.set("AS_KSRQ00", "20310501").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310502").set("AS_JSSJ00", "17:00:00");
    p.set("AS_BQDM00", -1);
    p.exec();
    EXPECT_TRUE(p.succeeded());
    return p.get("AD_ID0000").toLongLong();
  };
  const qint64 mine = start(db());
  const qint64 theirs = start(*other);
  ASSERT_NE(mine, theirs);
  EXPECT_EQ(db().scalar("select count(*) from BM_YYSFTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 0);
  EXPECT_EQ(other->scalar("select count(*) from BM_YYSFTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 4);
  db().commit();
  other->commit();
  report_framework::DeleteReportBatch(db(), {QStringLiteral("BM_YYSFTJ")}, mine, {}, 0);
  EXPECT_EQ(other->scalar("select count(*) from BM_YYSFTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 4);
  report_framework::DeleteReportBatch(*other, {QStringLiteral("BM_YYSFTJ")}, theirs, {}, 0);
}

// A discharge settled owing through the settlement procedure counts what
// the deposits left unpaid, spread over its items; its cancel takes it out.
TEST_P(DischargeArrearsTest, ADischargeSettledOwingAndItsCancel) {
  using settlement::testing::SettleStaySpec;
  SettleStaySpec s = settlement::testing::NthStay(1, QStringLiteral("QF"));
  s.fee = 1;
  s.insurance = QStringLiteral("0");
  s.insuranceStayNo = QStringLiteral("0");
  s.cash = Money::fromCents(3000);
  s.transfer = Money();
  settlement::testing::SeedSettleStay(db(), s);
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  settlement::testing::SeedDocument(db(), s, {63001, day, {{1, QStringLiteral("普通床位费"), Money::fromCents(3000), 2, Money()},
                                                          {26, QStringLiteral("氯化钠注射液"), Money::fromCents(4000), 1, Money()}}});
  settlement::testing::SeedDeposit(db(), s, 73001, s.cash);
  const Money total = Money::fromCents(10000);
  StoredProc p(db(), "SP_ZY_BRFY00_JS0000");
  p.set("AS_QSDJH0", 63001).set("AS_ZZDJH0", 63001).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
  p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", s.account);
  p.set("AS_XM0000", s.name).set("AS_XB0000", "女").set("AD_BRFB00", s.account);
  p.set("AD_BRZJE0", total.toVariant()).set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", total.toVariant());
  p.set("AD_JMJE00", 0).set("AS_ZPZH00", s.insurance).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
  p.set("AD_ZFJE00", total.toVariant()).set("AD_JZY000", 1001).set("AS_JZYXM0", "王收费").set("AD_JZYKS0", 101);
  p.set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "Y");
  p.set("AS_JFDJHS", "73001").set("AS_JSZZRQ", day).set("AS_TSBZBH", "");
  p.set("ad_YEXM00", "全部").set("ad_DBZBM0", "").set("ad_XFBXJE", 0).set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  db().commit();
  const qint64 settled = p.get("AD_JZDH00").toLongLong();
  const auto today = [&] {
    auto w = open(NewDischargeArrearsByItem);
    w->edFromDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    w->BtnQueryClick();
    return rows(w->Result, {"ZYH000", "SFXM01", "SFXM09", "XMHJ00"});
  };
  // 100.00 charged, 30.00 of deposits: 70.00 owed, 60 : 40 over the bed and the saline.
  EXPECT_EQ(today(), (QStringList{"QF1 42.00 28.00 70.00", " 42.00 28.00 70.00"}));
  StoredProc cancel(db(), "SP_ZY_ZYFYJS_CANCEL");
  cancel.set("AD_JZDH00", settled).set("AD_CZY000", 1001).set("AS_CZYXM0", QStringLiteral("王收费"));
  cancel.exec();
  ASSERT_TRUE(cancel.succeeded()) << cancel.userMessage().toStdString();
  db().commit();
  EXPECT_EQ(today(), (QStringList{"   .00"}));
}

HIS_INSTANTIATE_DB_TEST(DischargeArrearsTest);

}  // namespace
}  // namespace his::income
