// The equipment income on a set counted by hand, over 2031-06-01 to
// 2031-06-02, the diagnosis-and-treatment items 9001 (the head CT, charged
// as 头颅CT平扫 9) and 9002 (the abdominal ultrasound, 腹部B超 8) and the
// chargeable items 胸部X线摄影 7 and 头颅CT平扫 9 mapped:
//   06-01 10:00  head CT 200.00 and ultrasound 80.00 done by 外科 (202),
//                chest X-ray 60.00 done by nobody (ordered by 内科 201), an
//                ECG 25.00 (mapped to nothing) by 外科
//   06-02 09:00  head CT 200.00 by 外科, ultrasound 80.00 by 内科
//   06-03        head CT 200.00, after the period
// By treatment item: 内科 the ultrasound 80.00; 外科 the CT 400.00 and the
// ultrasound 80.00; 560.00 in all. By chargeable item: 内科 the X-ray 60.00;
// 外科 the CT 400.00; 460.00.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "charges/tests/charge_test_support.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "printing/print_grid_form.h"
#include "reports/income/equipment_income_report.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

// Runs the equipment income report at three depths against one seeded set of charges: the stored
// procedure's raw batch, the report window with its grid, colours and print titles, and the dialog
// that maps items as equipment. The fixture commits the charges before a test starts, so helpers
// may roll back their own batches without losing them. A query needs mapped items first; mapBoth()
// supplies them, and tests that skip it begin with nothing mapped. A last test books charges
// through the charge service and compares the report with the booked amounts. The session is
// shared by the process, so the fixture saves and restores it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using report_framework::TfrmReportWindow;

class EquipmentIncomeTest : public his::testing::DbTest {
 protected:
  // Seeds the data in dependency order: the session the window reads, the treatment items, their
  // links to chargeable items, then the charges. No mapping is made here, because two tests check
  // the unmapped state first.
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp does not leave this function by itself, so the
    // check keeps the seeding from running on a database that was not opened.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // The copy has to be taken before the assignments below, since TearDown puts this copy back.
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    Session().OperatorId = 0;
    Session().SystemCode = QStringLiteral("5");
    db().exec("insert into BM_ZLXM00 (ZLXMID, ZLXMJC, PYSM00, WBSM00, XXMS00) values (9001, 'CT平扫(头颅)', 'CTPSTL', 'CTWB', '头颅')");
    db().exec("insert into BM_ZLXM00 (ZLXMID, ZLXMJC, PYSM00, WBSM00, XXMS00) values (9002, 'B超检查(腹部)', 'BCJCFB', 'BCWB', '腹部')");
    // The literal % in this name lets the dialog test search for text containing one. The item is
    // linked to chargeable item 6 and is left out of mapBoth(), so its 25.00 should be missing
    // from the sums.
    db().exec("insert into BM_ZLXM00 (ZLXMID, ZLXMJC, PYSM00, WBSM00, XXMS00) values (9003, '心电图%检查', 'XDT', 'NJL', '心电')");
    db().exec("insert into ZS_ZLXMSF (ZLXMID, SFXMID, SFJE00) values (9001, 9, 200)");
    db().exec("insert into ZS_ZLXMSF (ZLXMID, SFXMID, SFJE00) values (9002, 8, 80)");
    db().exec("insert into ZS_ZLXMSF (ZLXMID, SFXMID, SFJE00) values (9003, 6, 25)");
    // An executing department of 0 stands for none. The X-ray therefore falls to 201, the ordering
    // department that charge() writes on its lines.
    charge(96011, "20310601", "10:00:00", {{9, "200", 202}, {8, "80", 202}, {7, "60", 0}, {6, "25", 202}});
    charge(96021, "20310602", "09:00:00", {{9, "200", 202}, {8, "80", 201}});
    // One day past the end date used by the tests: counting it would raise the CT sum of 外科 from
    // 400.00 to 600.00.
    charge(96031, "20310603", "09:00:00", {{9, "200", 202}});
    // Committed because batch() ends with a rollback, which would otherwise take the seeded
    // charges with it.
    db().commit();
  }
  void TearDown() override {
    // The session goes back first, so later tests in the same process do not inherit this operator
    // and hospital.
    Session() = session_;
    DbTest::TearDown();
  }
  // Amounts are kept as text and bound as text, which avoids passing money through a binary
  // floating-point value.
  struct Charged {
    int item;
    const char* amount;
    int executing;
  };
  // Writes one document head and its lines under the same document number. The head's amounts are
  // left at 0, so the expected figures can come from the lines alone.
  void charge(qint64 document, const char* day, const char* time, const std::vector<Charged>& lines) {
    // The time of day is stored on the head; the lines below receive just the day. A cut by time
    // therefore has to go through the head.
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, CZRQ00, CZSJ00) values"
              " (:d, 9601, 9601, 2, 1, 0, 0, 0, :day, :time)",
              {{":d", document}, {":day", QString::fromLatin1(day)}, {":time", QString::fromLatin1(time)}});
    for (const Charged& l : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, KDKS00, ZXKS00, JZDH00, CZRQ00)"
                " values (:id, :d, 9601, 9601, :i, :a, :a2, 201, :x, 0, :day)",
                {{":id", db().nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", document}, {":i", l.item}, {":a", QString::fromLatin1(l.amount)},
                 {":a2", QString::fromLatin1(l.amount)}, {":x", l.executing}, {":day", QString::fromLatin1(day)}});
  }
  // Maps by row position in the list just read. The unmapped treatment items come as 9001, 9002,
  // 9003, so positions 0 and 1 pick the CT and the ultrasound and leave the ECG out.
  void mapBoth() {
    GridRowSet treatments = equipment_items::Unmapped(db(), true, 0, QString());
    equipment_items::Map(db(), true, treatments, {0, 1});
    // Mapping changes what is unmapped, so the list is read again before each chargeable item, and
    // position 0 refers to the search result at hand.
    GridRowSet charged = equipment_items::Unmapped(db(), false, 2, QStringLiteral("胸部X线"));
    equipment_items::Map(db(), false, charged, {0});
    charged = equipment_items::Unmapped(db(), false, 2, QStringLiteral("头颅CT"));
    equipment_items::Map(db(), false, charged, {0});
  }
  // The batch's rows: the key, the kind, the name, the figures.
  QStringList batch(const char* place, const char* basis) {
    // The place is "1" for inpatients, "0" for outpatients or "-1" as used for the second batch;
    // the basis is "1" for treatment items and "0" for chargeable items.
    StoredProc p(db(), "SP_ZY_YLSBTJ");
    p.set("AS_KSRQ00", "20310601").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310602").set("AS_JSSJ00", "23:59:59");
    p.set("ad_TJLX00", place).set("ad_TJFS00", basis);
    p.exec();
    // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    QStringList out;
    // SFXM199 descending brings the column headings, which carry 1, to the front. Within a
    // department SFXM198 puts the items (0) before the subtotal (1), and key 999999 leaves the
    // total last.
    QSqlQuery q = db().select("select * from BM_YYSFTJ where ID0000 = :b order by SFXM199 desc, BMBH00, SFXM198, BMMC00",
                              {{":b", p.get("AD_ID0000")}});
    while (q.next()) {
      QStringList row{q.value(QStringLiteral("BMBH00")).toString(), QString::number(q.value(QStringLiteral("SFXM199")).toDouble()),
                    QString::number(q.value(QStringLiteral("SFXM198")).toDouble()), q.value(QStringLiteral("BMMC00")).toString()};
      // Null figures are left out rather than printed as 0.00, so the expected rows also tell an
      // unwritten cell from a zero one.
      for (const char* f : {"SFXM01", "SFXM02", "XMHJ00"})
        if (!q.value(QString::fromLatin1(f)).isNull()) row << QString::fromLatin1(f) + '=' + Money::fromVariant(q.value(QString::fromLatin1(f))).toString(2);
      out << row.join(' ');
    }
    // The cursor is closed before the rollback, so no statement is still reading when the
    // transaction ends.
    q.finish();
    db().rollback();
    return out;
  }
  // The caller owns the window. The dates are set after show(), so values filled in while it opens
  // cannot replace them.
  std::unique_ptr<TfrmReportWindow> open() {
    std::unique_ptr<TfrmReportWindow> w(NewEquipmentIncomeReport(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 6, 1));
    w->edToDate->setDate(QDate(2031, 6, 2));
    return w;
  }
  // Joins the displayed texts with single spaces, so an empty cell shows up as two spaces in a
  // row: "80.00  80.00" is a total, a blank first item column and the second item.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
  SessionState session_;
};

TEST_P(EquipmentIncomeTest, TheProcedureCountsEachDepartmentsEquipmentItems) {
  mapBoth();
  // In the heading rows the last number is the item's column: the CT is 1, hence SFXM01, and the
  // ultrasound 2, hence SFXM02. Under 202 the ultrasound still comes first, because detail rows
  // with equal flags are sorted by name.
  EXPECT_EQ(batch("1", "1"),
            (QStringList{"0 1 1 CT平扫(头颅)", "0 1 2 B超检查(腹部)", "201 0 0 B超检查(腹部) SFXM02=80.00 XMHJ00=80.00",
                         "201 0 1 小计 SFXM02=80.00 XMHJ00=80.00", "202 0 0 B超检查(腹部) SFXM02=80.00 XMHJ00=80.00",
                         "202 0 0 CT平扫(头颅) SFXM01=400.00 XMHJ00=400.00", "202 0 1 小计 SFXM01=400.00 SFXM02=80.00 XMHJ00=480.00",
                         "999999 0 2 合计 SFXM01=400.00 SFXM02=160.00 XMHJ00=560.00"}));
  // By chargeable item the columns change places: item 7, the X-ray, takes SFXM01 and item 9, the
  // CT, SFXM02. The ultrasound is mapped as a treatment item but not as chargeable item 8, so its
  // 160.00 is absent here.
  EXPECT_EQ(batch("-1", "0"),
            (QStringList{"0 1 1 胸部X线摄影", "0 1 2 头颅CT平扫", "201 0 0 胸部X线摄影 SFXM01=60.00 XMHJ00=60.00",
                         "201 0 1 小计 SFXM01=60.00 XMHJ00=60.00", "202 0 0 头颅CT平扫 SFXM02=400.00 XMHJ00=400.00",
                         "202 0 1 小计 SFXM02=400.00 XMHJ00=400.00", "999999 0 2 合计 SFXM01=60.00 SFXM02=400.00 XMHJ00=460.00"}));
  // Outpatients: nothing charged here.
  EXPECT_EQ(batch("0", "1"), (QStringList{"0 1 1 CT平扫(头颅)", "0 1 2 B超检查(腹部)", "999999 0 2 合计 XMHJ00=0.00"}));
  // A choice out of the list is refused.
  StoredProc p(db(), "SP_ZY_YLSBTJ");
  // The period is the same valid one as in batch(), so the refusal can come only from the place
  // "2".
  p.set("AS_KSRQ00", "20310601").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310602").set("AS_JSSJ00", "23:59:59");
  p.set("ad_TJLX00", "2").set("ad_TJFS00", "1");
  p.exec();
  EXPECT_FALSE(p.succeeded());
  db().rollback();
}

TEST_P(EquipmentIncomeTest, TheWindowTitlesItsColumnsAndColoursItsSums) {
  auto w = open();
  // No mapping at all: said, nothing runs.
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("万元设备诊疗项目对应未维护，请先维护该项目！")));
  EXPECT_EQ(w->Result->rowCount(), 0);
  // The mapping is added while the window is already open. The next query must find it, so the
  // check for a missing mapping has to read the database again on each query.
  mapBoth();
  EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("RBZLXMTJ"))->isChecked());
  EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("RBZY"))->isChecked());
  w->BtnQueryClick();
  QStringList captions;
  // Hidden columns are skipped, so the comparison covers what the user sees and its order.
  for (int c = 0; c < w->Result->columnCount(); ++c)
    if (w->Result->column(c).visible) captions << w->Result->column(c).caption;
  EXPECT_EQ(captions, (QStringList{"科室", "项目名称", "项目单价", "合计金额", "CT平扫(头颅)", "B超检查(腹部)"}));
  // The row positions matter below: 0 is an item, 1 the first subtotal and 5 the grand total, one
  // for each colour case.
  EXPECT_EQ(rows(w->Result, {"KSMC00", "XMMC00", "XMHJ00", "SFXM01", "SFXM02"}),
            (QStringList{"内科 B超检查(腹部) 80.00  80.00", "内科 小计 80.00  80.00", "外科 B超检查(腹部) 80.00  80.00",
                         "外科 CT平扫(头颅) 400.00 400.00 ", "外科 小计 480.00 400.00 80.00", "合计 合计 560.00 400.00 160.00"}));
  EXPECT_FALSE(EquipmentRowColour(*w->Result, 0).has_value());
  EXPECT_EQ(EquipmentRowColour(*w->Result, 1), QColor(0, 128, 0));
  EXPECT_EQ(EquipmentRowColour(*w->Result, 5), QColor(0, 128, 128));
  // The grid printer's title says whose income.
  {
    his::testing::DialogAnswerer answerer;
    // The answer is prepared before the click, because a modal dialog would hold click() until it
    // is closed.
    answerer.answer({});
    w->BtnPrint->click();
  }
  // The hospital's short name comes from the session set in SetUp, and the ending in brackets
  // follows the choice of inpatients.
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院万元以上医疗设备收入情况汇总报表(住院)"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:20310601至20310602"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("分管领导:")));
  // Another choice of patients closes the result; outpatients show nothing.
  w->findChild<QRadioButton*>(QStringLiteral("RBMZ"))->click();
  EXPECT_EQ(w->Result->rowCount(), 0);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  // By chargeable item; a period charged only with unmapped items: empty.
  w->findChild<QRadioButton*>(QStringLiteral("RBQB"))->click();
  w->findChild<QRadioButton*>(QStringLiteral("RBSFXMTJ"))->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"XMMC00", "XMHJ00"}).last(), QStringLiteral("合计 460.00"));
  // The ECG lines of item 6 remain, so the period still has charges but none of a mapped item. The
  // grid must then be empty instead of showing a lone total row.
  db().exec("delete from ZY_FYMX00 where XMBH00 in (7, 9, 8)");
  db().commit();
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
}

// The mapping dialog: what is listed unmapped, the moves one by one, all at
// once and back, each kind apart; refused without its module.
TEST_P(EquipmentIncomeTest, TheMappingDialogMovesItemsBothWays) {
  TFrmZYSF_YLSBXMWH d(db());
  d.show();
  // Reads the shown rows from top to bottom, so a comparison checks the list's order as well as
  // its content.
  const auto ids = [](const GridModel* m, const char* field) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) out << m->editText(r, m->columnOfField(QString::fromLatin1(field)));
    return out;
  };
  EXPECT_EQ(d.CBXMLX->currentText(), QStringLiteral("诊疗项目"));
  EXPECT_EQ(ids(d.Unmapped, "ZLXMID"), (QStringList{"9001", "9002", "9003"}));
  // A search by name: a typed % is a wildcard.
  d.BCCZLX->setCurrentIndex(2);
  // Typing alone renews the list; no button is pressed before the result is read.
  d.CXMC->setText(QStringLiteral("B超"));
  EXPECT_EQ(ids(d.Unmapped, "ZLXMID"), (QStringList{"9002"}));
  d.CXMC->setText(QStringLiteral("心电图%"));
  EXPECT_EQ(ids(d.Unmapped, "ZLXMID"), (QStringList{"9003"}));
  // A quote must be searched for as a character. No seeded name contains one, so the list is empty
  // and the statement still runs.
  d.CXMC->setText(QStringLiteral("'"));
  EXPECT_TRUE(ids(d.Unmapped, "ZLXMID").isEmpty());
  d.CXMC->clear();
  // ">" and a double click map the current item, which leaves the list.
  d.DBGridEh1->setCurrentIndex(d.Unmapped->index(1, 0));
  d.BTXZDG->click();
  EXPECT_EQ(ids(d.Mapped, "BH0000"), (QStringList{"9002"}));
  EXPECT_EQ(ids(d.Unmapped, "ZLXMID"), (QStringList{"9001", "9003"}));
  emit d.DBGridEh1->doubleClicked(d.Unmapped->index(0, 1));
  EXPECT_EQ(ids(d.Mapped, "BH0000"), (QStringList{"9001", "9002"}));
  // "<" and a double click take one back.
  d.DBGridEh2->setCurrentIndex(d.Mapped->index(0, 0));
  d.BTFXZDG->click();
  EXPECT_EQ(ids(d.Mapped, "BH0000"), (QStringList{"9002"}));
  // ">>" of the chargeable items shown by a search, whole.
  d.CBXMLX->setCurrentIndex(1);
  d.BCCZLX->setCurrentIndex(0);
  d.CXMC->setText(QStringLiteral("CT"));
  const int shown = d.Unmapped->shownRowCount();
  // Without at least one row the two checks after ">>" could pass on an empty list.
  ASSERT_GT(shown, 0);
  d.BTXZSY->click();
  EXPECT_EQ(d.Mapped->shownRowCount(), shown);
  EXPECT_EQ(d.Unmapped->shownRowCount(), 0);
  // Mapping also stores the price, 200 for item 9. The value is compared as a number, so "200" and
  // "200.00" count as equal.
  EXPECT_EQ(db().scalar("select DJ0000 from BM_TYZD00 where ZDMC00 = '万元设备诊疗项目对应' and LBBZ00 = '0' and BH0000 = '9'")
                .toString()
                .toDouble(),
            200);
  // "<<" with the chargeable items chosen leaves the treatment items mapped.
  d.BTFXZSY->click();
  EXPECT_EQ(d.Mapped->shownRowCount(), 0);
  d.CBXMLX->setCurrentIndex(0);
  EXPECT_EQ(ids(d.Mapped, "BH0000"), (QStringList{"9002"}));
  d.DBGridEh2->setCurrentIndex(d.Mapped->index(0, 1));
  emit d.DBGridEh2->doubleClicked(d.Mapped->index(0, 1));
  EXPECT_EQ(d.Mapped->shownRowCount(), 0);

  // A cashier of no such module is refused.
  Session().OperatorId = 1001;
  EXPECT_FALSE(OpenEquipmentItems(db(), nullptr));
  EXPECT_TRUE(messages.sawText(QStringLiteral("您没有维护万元设备诊疗项目对应的权限！")));
}

// Charges booked through the charge desk's service today: the equipment
// columns are what the test booked of the mapped items.
TEST_P(EquipmentIncomeTest, TheChargesBookedAtTheDeskCountInTheirColumns) {
  mapBoth();
  charges::testing::StaySpec stay = charges::testing::AnotherStay(7);
  charges::testing::SeedStay(db(), stay);
  struct Booked {
    int item;
    const char* price;
    const char* quantity;
  };
  // The X-ray has quantity 2 to show that amounts are counted and not unit prices. The ECG item is
  // not mapped and must stay out of the sums.
  const Booked booked[] = {{9, "200", "1"}, {7, "60", "2"}, {6, "25", "1"}};
  std::vector<charges::ChargeRow> rows;
  Money ct, xray;
  for (const Booked& b : booked) {
    charges::ChargeRow r;
    r.itemId = QString::number(b.item);
    r.itemName = QStringLiteral("项目%1").arg(b.item);
    r.price = QString::fromLatin1(b.price);
    r.quantity = QString::fromLatin1(b.quantity);
    r.selfRatio = QStringLiteral("1");
    r.reductionRatio = QStringLiteral("0");
    r.registered = QStringLiteral("1");
    r.deptNo = QStringLiteral("202");
    r.doctorNo = QStringLiteral("3002");
    // The amount is worked out here from price, quantity and ratios, so it has to run before
    // r.amount is parsed for the expected sums.
    charges::RecalcRow(r);
    if (b.item == 9) ct += *Money::parse(r.amount);
    if (b.item == 7) xray += *Money::parse(r.amount);
    rows.push_back(r);
  }
  charges::SaveRequest r = charges::testing::StayRequest(stay, rows);
  charges::testing::ReadyToSave(db(), r);
  const charges::SaveResult saved = charges::SaveCharges(db(), r);
  // Fatal on purpose: without saved charges the report checks below would mean nothing. The
  // service's message and detail are printed to show the cause.
  ASSERT_EQ(saved.status, charges::SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  auto w = open();
  // Replaces the 2031 period that open() set.
  w->edFromDate->setDate(QDate::currentDate());
  w->edToDate->setDate(QDate::currentDate());
  w->findChild<QRadioButton*>(QStringLiteral("RBSFXMTJ"))->setChecked(true);
  w->BtnQueryClick();
  const GridModel* m = w->Result;
  // Guards the last row index, which would be -1 on an empty grid.
  ASSERT_GT(m->rowCount(), 0);
  const int last = m->rowCount() - 1;
  EXPECT_EQ(m->editText(last, m->columnOfField("XMMC00")), QStringLiteral("合计"));
  // An unreadable cell becomes zero and fails the comparison, instead of an empty optional being
  // dereferenced. Item 7 comes before item 9, so the X-ray is in the first column and the CT in
  // the second.
  EXPECT_EQ(Money::parse(m->editText(last, m->columnOfField("SFXM01"))).value_or(Money()), xray);
  EXPECT_EQ(Money::parse(m->editText(last, m->columnOfField("SFXM02"))).value_or(Money()), ct);
  EXPECT_EQ(Money::parse(m->editText(last, m->columnOfField("XMHJ00"))).value_or(Money()), xray + ct);
}

// A TEST_P body is run only once its suite is instantiated with parameters, so removing this line
// would silently drop the tests above.
HIS_INSTANTIATE_DB_TEST(EquipmentIncomeTest);

}  // namespace
}  // namespace his::income
