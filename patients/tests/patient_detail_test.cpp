// The patient detail window on the demo hospital: the header and the five
// tabs of a stay in hospital and of a discharged one, the payments of every
// stay, the settlement receipt panel, and the deposit reminder list opening it.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "core/rights/form_registry.h"
#include "core/rights/settlement_bill_call.h"
#include "deposits/reminder_list_form.h"
#include "patients/patient_detail_form.h"
#include "patients/patient_detail_service.h"
#include "patients/tests/desk_test_support.h"

namespace his::patients {
namespace {

constexpr qint64 kChen = 90001, kChenStay = 501;  // 陈明, in hospital (NK01)
// Payment 8002, document 7102 and the receipt rows carry this number; the rows seeded with 0 in
// JZDH00 are the open ones.
constexpr qint64 kSettlement = 7001;

// Each test starts from the same rows added to the demo hospital, so expected lists such as 8002,
// 8001, 8000 can be read off SetUp.
class PatientDetailTest : public testing::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so this one must
    // stop by itself before it touches the database.
    if (IsSkipped() || HasFatalFailure()) return;
    // An earlier stay of 陈明, discharged, with a payment of its own.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00, RYRQ00, CYRQ00, FBBH00, DQBQ00)"
              " values (480, :b, '0000000080', '陈明', '4', '20240101', '20240110', 1, 301)",
              {{":b", kChen}});
    payment(8000, 480, 100, "0", 0);
    // This stay: an open payment, a settled one, a void with no amount.
    payment(8001, kChenStay, 500, "0", 0);
    // The settled 300 matches YSZJE0 in settlement(): 300 less the 200 of charges gives the 100 in
    // XJYE00, which the receipt shows as a cash refund.
    payment(8002, kChenStay, 300, "0", kSettlement);
    payment(8003, kChenStay, 0, "2", 0);
    // Document 7101 adds up to 50 and stays open; 7102 adds up to 200 and is settled, the same 200
    // that the two settlement items make (120 + 80).
    document(7101, 0, {{"血常规", 20}, {"床位费", 30}});
    document(7102, kSettlement, {{"CT", 200}});
    settlement(kSettlement, {{"01", "西药费", 120, 1}, {"02", "检查费", 80, 0}});
    db().commit();
  }
  // The date is the same for every payment, so the order the tests expect in the list cannot come
  // from the day. A jzdh of 0 leaves the payment open, and kind goes into JFBZ00.
  void payment(qint64 djh, qint64 stay, int amount, const char* kind, qint64 jzdh) {
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFJE00, JFBZ00, JZDH00, JKBID0, ZFFSMC, JFRQ00,"
              " JFCZY0) values (:d, :b, :z, 2, :j, :k, :jz, 0, '现金', '20261201', 1001)",
              {{":d", djh}, {":b", kChen}, {":z", stay}, {":j", amount}, {":k", kind}, {":jz", jzdh}});
  }
  // The header total is summed from the lines, so a document and its lines cannot disagree; the
  // same sum goes into HJJE00 and ZFJE00.
  void document(qint64 djh, qint64 jzdh, const QList<std::pair<QString, int>>& lines) {
    int total = 0;
    for (const auto& l : lines) total += l.second;
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JFLBID, JZDH00, HJJE00, ZFJE00, CZRQ00, CZSJ00)"
              " values (:d, :z, :b, '0000000101', 2, :jz, :t, :t2, '20261201', '10:00:00')",
              {{":d", djh}, {":z", kChenStay}, {":b", kChen}, {":jz", jzdh}, {":t", total}, {":t2", total}});
    // Line ids are the document number times ten plus n, so 7101 gets 71010 and 71011. An eleventh
    // line would get 71020, the first id of document 7102.
    int n = 0;
    for (const auto& l : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMMC00, HJJE00, JZDH00, CZRQ00)"
                " values (:m, :d, :z, :b, :x, :h, :jz, '20261201')",
                {{":m", djh * 10 + n++}, {":d", djh}, {":z", kChenStay}, {":b", kChen}, {":x", l.first},
                 {":h", l.second}, {":jz", jzdh}});
  }
  // The ratio goes into ZFBL00. It is 1 for the 120 item and 0 for the 80 item, which is what the
  // split invoice case tells apart.
  struct Item {
    QString code, name;
    int amount, ratio;
  };
  // Paper number 9001, the serial and the amounts in ZY_JZB000 are fixed, so this suits one
  // settlement per test, with items that add up to 200.
  void settlement(qint64 jzdh, const QList<Item>& items) {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, BRID00, ZYID00) values (9001, 3, '00000088', :j,"
              " :b, :z)",
              {{":j", jzdh}, {":b", kChen}, {":z", kChenStay}});
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, FBBH00, YBLB00, BRZJE0, ZFJE00, YSZJE0,"
              " ZZZJE0, XJYE00, ZZYE00, JZRQ00, JZYXM0, PJH000) values (:j, :z, :b, '0000000101', '陈明', 1, '0', 200,"
              " 200, 300, 0, 100, 0, '20261202', '王收费', 9001)",
              {{":j", jzdh}, {":z", kChenStay}, {":b", kChen}});
    for (const Item& i : items)
      db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) values (:j, :c, :n, :a, :r)",
                {{":j", jzdh}, {":c", i.code}, {":n", i.name}, {":a", i.amount}, {":r", i.ratio}});
  }

  // The window as interim settlement opens it.
  std::unique_ptr<TfrmMZSF_BRXX00_ZHXX00> open(qint64 stay) {
    auto w = std::make_unique<TfrmMZSF_BRXX00_ZHXX00>();
    // The unique_ptr owns the window; with delete on close it would be freed a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setDatabase(&db());
    w->edBRXM00->setText(QStringLiteral("陈明"));
    // The stay is set before LoadBR, which is handed the patient alone. An interim settlement
    // passes it the same way, by property name.
    w->setProperty("ZYID00", QVariant::fromValue<qint64>(stay));
    // The call is matched by method name and argument type at run time, hence the cast to double;
    // 90001 is held exactly.
    QMetaObject::invokeMethod(w.get(), "LoadBR", Q_ARG(double, double(kChen)));
    return w;
  }
  // Values are trimmed so that blanks padding a column do not decide a comparison; the rows keep
  // the model's order.
  static QStringList column(const RecordListModel* m, const char* field) {
    QStringList out;
    for (int r = 0; r < m->records().size(); ++r) out << m->records().value(r, field).toString().trimmed();
    return out;
  }
};

// The settlement display and the bill window the two menu items open.
class FakeSettlementDisplay : public QWidget {
  Q_OBJECT
 public:
  // It has to be invokable, since the window knows the display by its registered name and not by
  // its type.
  Q_INVOKABLE void ShowJZXX(qint64 settlement) { shown = settlement; }
  qint64 shown = 0;
};

// Both fakes are registered before the window opens. The next test opens it without them and finds
// the two menu items hidden.
TEST_P(PatientDetailTest, AStayInHospitalShowsEveryTab) {
  // The factory fills this pointer when the menu item asks for the form, and it falls back to null
  // if the widget is destroyed.
  QPointer<FakeSettlementDisplay> display;
  RegisterForm("TfrmZYSF_SHOW00_JZXX00", [&] { return display = new FakeSettlementDisplay; });
  SettlementBillRequest bill;
  RegisterSettlementBillOpener([&](const SettlementBillRequest& r) { bill = r; });
  auto w = open(kChenStay);
  EXPECT_EQ(w->edZYH000->text(), "0000000101");
  EXPECT_EQ(w->edBQMC00->text(), QStringLiteral("内科病区"));
  EXPECT_EQ(w->edCWH000->text(), "NK01");
  EXPECT_EQ(w->edBRZT00->text(), QStringLiteral("在院"));
  EXPECT_EQ(w->PageControl1->currentWidget()->objectName(), "TabSheet5");
  EXPECT_EQ(w->accounts->rowCount(), 1);
  // Only the open payments at first, of every stay, amounts of 0 left out; all with the other choice.
  EXPECT_EQ(column(w->payments, "DJH000"), QStringList({"8001", "8000"}));
  // The other choice adds the settled 8002. Payment 8003 stays out of both lists because its
  // amount is 0.
  w->RadioButton2->click();
  EXPECT_EQ(column(w->payments, "DJH000"), QStringList({"8002", "8001", "8000"}));
  EXPECT_EQ(column(w->payments, "JFBZMC"), QStringList({"交费", "交费", "交费"}));
  // Row 0 is 8002, settled and therefore red; row 1 is 8001, open and black.
  EXPECT_EQ(w->payments->data(w->payments->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(w->payments->data(w->payments->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  // 300 + 500 + 100, so the footer counts the earlier stay's payment as well.
  EXPECT_TRUE(w->paymentFooter->text().contains(QStringLiteral("交费金额: 900.00")));
  // Documents and the lines of the current one.
  EXPECT_EQ(column(w->openDocuments, "DJH000"), QStringList({"7101"}));
  EXPECT_EQ(column(w->openDocuments, "ZYZHMC").size(), 1);
  EXPECT_EQ(column(w->openLines, "XMMC00").size(), 2);
  EXPECT_EQ(column(w->settledDocuments, "JZDH00"), QStringList({"7001"}));
  EXPECT_EQ(column(w->settledLines, "XMMC00"), QStringList({"CT"}));
  EXPECT_TRUE(w->pmenu_show->isEnabled());
  w->pmenu_show->trigger();
  // A null display has to end the test here, before the next line reads through it.
  ASSERT_TRUE(display);
  EXPECT_EQ(display->shown, kSettlement);
  // The factory made the widget without a parent, so the test frees it.
  delete display.data();
  // The settlement and its receipt.
  EXPECT_EQ(column(w->settlements, "JZDH00"), QStringList({"7001"}));
  EXPECT_TRUE(w->p_QDMX00->isEnabled());
  w->p_QDMX00->trigger();
  EXPECT_EQ(bill.settlementNo, kSettlement);
  EXPECT_EQ(bill.stayId, kChenStay);
  EXPECT_EQ(bill.inpatientNo, "0000000101");
  EXPECT_EQ(bill.ward, QStringLiteral("内科病区"));
  EXPECT_EQ(bill.bed, "NK01");
  // Both registrations hold lambdas that refer to locals of this test. They are removed before
  // those locals go, and the next test relies on their absence.
  UnregisterForm("TfrmZYSF_SHOW00_JZXX00");
  RegisterSettlementBillOpener({});
  EXPECT_EQ(w->lb_PJXH00->text(), "NO: 00000088");
  EXPECT_EQ(w->lb_XM0000->text(), QStringLiteral("陈明"));
  EXPECT_EQ(w->lb_CZRQ00->text(), QStringLiteral("2026年12月02日"));
  EXPECT_EQ(w->lb_HJJE00->text(), "200.00");
  EXPECT_EQ(w->StringGrid->item(1, 0)->text(), QStringLiteral("西药费"));
  // Name and amount sit side by side, so the second item, 检查费, has its name in column 2 and its 80
  // in column 3.
  EXPECT_EQ(w->StringGrid->item(1, 3)->text(), "80.00");
}

// Payment 8000 belongs to stay 480, yet the list is empty when the window is opened on that stay,
// while the window on stay 501 shows it.
TEST_P(PatientDetailTest, ADischargedStayShowsNoAccountsAndAStayOfNoneShowsNothing) {
  auto w = open(480);
  EXPECT_EQ(w->edBRZT00->text(), QStringLiteral("出院"));
  EXPECT_EQ(w->accounts->rowCount(), 0);
  EXPECT_EQ(w->payments->rowCount(), 0);
  // The patient is still passed, so a stay of 0 empties the stay's fields and lists but leaves the
  // accounts.
  auto none = open(0);
  EXPECT_EQ(none->edZYH000->text(), "");
  EXPECT_EQ(none->edBRZT00->text(), "");
  EXPECT_EQ(none->openDocuments->rowCount(), 0);
  EXPECT_EQ(none->settlements->rowCount(), 0);
  // Without the settlement desk's display and the bill window their items stay away.
  EXPECT_FALSE(none->pmenu_show->isVisible());
  // An action's visibility is its own flag, so this check means something although the window was
  // not shown.
  EXPECT_FALSE(none->p_QDMX00->isVisible());
  EXPECT_EQ(none->accounts->rowCount(), 1) << "the accounts are the patient's";
}

// The receipt is built straight from the service, without a window. Each case changes columns of
// the one settlement and compares the finished texts.
TEST_P(PatientDetailTest, TheReceiptPanelFollowsTheSettlement) {
  struct Case {
    const char* what;
    QString update;  // applied to the settlement before the panel is built
    // With this set, the item with ratio 0 drops out: one item is left and the total is 120, not
    // 200.
    bool splitOnly;
    QString fund, personal, refundCash, dueCash, refundTransfer, dueTransfer, transferText, total, capitals;
  };
  // The sign picks the field: XJYE00 of 100 is a refund, -12.5 is 12.50 due. transferText keeps
  // the sign of ZZYE00 and is empty at 0. In the reduction case GFJE00 of 50 is shown and TCJJZF
  // of 7 is not; in the scheme case GRZHZF of 5 is shown alone, not 11 with SBGRZH.
  const Case cases[] = {
      {"plain", "", false, "0.00", "0.00", "100.00", "0.00", "0.00", "0.00", "", "200.00", "贰佰元整"},
      {"split invoice: items with a ratio only", "", true, "0.00", "0.00", "100.00", "0.00", "0.00", "0.00", "",
       "120.00", "壹佰贰拾元整"},
      {"public expense as reduction", "update ZY_JZB000 set GFJE00 = 50, TCJJZF = 7, YBLB00 = '01', FBBH00 = 3",
       false, "50.00(减免)", "0.00", "100.00", "0.00", "0.00", "0.00", "", "200.00", "贰佰元整"},
      {"scheme ,14,: the own account alone", "update ZY_JZB000 set GRZHZF = 5, SBGRZH = 6, YBLB00 = '01', FBBH00 = 3",
       false, "0.00", "5.00", "100.00", "0.00", "0.00", "0.00", "", "200.00", "贰佰元整"},
      {"the patient pays in", "update ZY_JZB000 set XJYE00 = -12.5, ZZYE00 = -3", false, "0.00", "0.00", "0.00",
       "12.50", "0.00", "3.00", " 退转账:-3.00", "200.00", "贰佰元整"},
      {"a transfer refund", "update ZY_JZB000 set ZZYE00 = 40", false, "0.00", "0.00", "100.00", "0.00", "40.00",
       "0.00", " 退转账:40.00", "200.00", "贰佰元整"},
  };
  // This row is the one the two cases with YBLB00 01 and FBBH00 3 point the settlement to; the
  // others keep 0 and 1 and are not touched by it.
  db().exec("update IC_YBBRLB set YBBHSB = '3,14' where YBLB00 = '01' and FBBH00 = 3");
  db().exec("update IC_YBBRLB set SFJSDW = 'Y' where YBLB00 = '01' and FBBH00 = 3");
  db().commit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every column that a case changes is put back here, so no case inherits from the one before.
    // A case that updates a further column needs it added to this list.
    db().exec("update ZY_JZB000 set GFJE00 = 0, TCJJZF = 0, GRZHZF = 0, SBGRZH = 0, XJYE00 = 100, ZZYE00 = 0,"
              " YBLB00 = '0', FBBH00 = 1 where JZDH00 = :j",
              {{":j", kSettlement}});
    // The where clause is appended here, so the update text of a case must end with its set list.
    if (!c.update.isEmpty()) db().exec(c.update + " where JZDH00 = :j", {{":j", kSettlement}});
    db().commit();
    const SettlementReceipt r = BuildSettlementReceipt(db(), kSettlement, "9001", c.splitOnly);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.fund, c.fund);
    EXPECT_EQ(r.personalAccount, c.personal);
    EXPECT_EQ(r.refundCash, c.refundCash);
    EXPECT_EQ(r.dueCash, c.dueCash);
    EXPECT_EQ(r.refundTransfer, c.refundTransfer);
    EXPECT_EQ(r.dueTransfer, c.dueTransfer);
    EXPECT_EQ(r.transferText, c.transferText);
    EXPECT_EQ(r.total, c.total);
    EXPECT_EQ(r.totalCapitals, c.capitals);
    EXPECT_EQ(int(r.items.size()), c.splitOnly ? 1 : 2);
  }
  // A bank-card refund takes the transfer refund's place.
  db().exec("update ZY_PJSYQK set YHTKJE = 25 where PJH000 = 9001");
  db().commit();
  // The last case left ZZYE00 at 40, so 40.00 would appear here if the 25 of the bank card did not
  // replace it.
  EXPECT_EQ(BuildSettlementReceipt(db(), kSettlement, "9001", false).refundTransfer, "退POS:25.00");
  // No settlement row behind the paper: the serial alone.
  const SettlementReceipt missing = BuildSettlementReceipt(db(), 999, "9001", false);
  // Paper 9001 exists while settlement 999 does not: the serial is read by paper number, and the
  // fields of the settlement stay empty.
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.serial, "NO: 00000088");
  EXPECT_TRUE(missing.name.isEmpty());
  EXPECT_TRUE(missing.total.isEmpty());
}

// These cases go through the window, because the size of the grid and the place of each item are
// part of what is checked.
TEST_P(PatientDetailTest, TotalsOfNoneAndBelowNoneAndReceiptsOfManyItems) {
  struct Case {
    const char* what;
    QList<int> amounts;
    QString total, capitals;
    int gridRows;  // the title row and the item rows
  };
  // The grid has a title row and at least six item rows of three items. 18 items fill 6 rows,
  // giving 7; 20 items need 7, giving 8. The capitals of -35 carry no minus but the refund mark.
  // QList<int>(18, 1) is eighteen ones; braces would make a list of two numbers.
  const Case cases[] = {
      {"a total of 0 is no refund", {10, -10}, "0.00", "零元", 7},
      {"below 0: the refund's capitals", {-30, -5}, "-35.00", "叁拾伍元整(退款)", 7},
      {"18 items fill every place", QList<int>(18, 1), "18.00", "壹拾捌元整", 7},
      {"20 items: the panel grows", QList<int>(20, 1), "20.00", "贰拾元整", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row in ZY_JZB000 keeps its 200, so the expected totals can only come from the item rows
    // replaced here.
    db().exec("delete from ZY_JZMX00 where JZDH00 = :j", {{":j", kSettlement}});
    // Codes are padded to two digits, 00 to 19, so that sorting them as text gives the order of
    // insertion; unpadded, 10 would come before 9.
    for (int i = 0; i < c.amounts.size(); ++i)
      db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) values (:j, :c, :n, :a, 1)",
                {{":j", kSettlement}, {":c", QString("%1").arg(i, 2, 10, QChar('0'))}, {":n", QString("项目%1").arg(i + 1)},
                 {":a", c.amounts[i]}});
    db().commit();
    auto w = open(kChenStay);
    EXPECT_EQ(w->lb_HJJE00->text(), c.total);
    EXPECT_EQ(w->lb_HJDXJE->text(), c.capitals);
    // The twentieth item has index 19: row 1 + 19 / 3 = 7, the last of the 8 rows, and column 2 *
    // (19 % 3) = 2.
    EXPECT_EQ(w->StringGrid->rowCount(), c.gridRows);
    // Every item in its own place, row by row, left to right.
    for (int i = 0; i < c.amounts.size(); ++i)
      EXPECT_EQ(w->StringGrid->item(1 + i / 3, 2 * (i % 3))->text(), QString("项目%1").arg(i + 1)) << i;
  }
}

// The list opens the window through the form registry, so the test supplies the factory and has to
// look for the result among the open windows.
TEST_P(PatientDetailTest, TheReminderListOpensTheWindowOnTheRowsPatient) {
  RegisterForm("TfrmMZSF_BRXX00_ZHXX00", [this] {
    auto* w = new TfrmMZSF_BRXX00_ZHXX00;
    w->setDatabase(&db());
    return w;
  });
  // 陈明's account below its alarm limit.
  db().exec("update ZY_BRZHXX set ZYE000 = 0, XJYE00 = 0, BJJE00 = 100 where BRID00 = :b and JFLBID = 2", {{":b", kChen}});
  db().exec("update BM_BRXXB0 set BRCSRQ = '19700312' where BRID00 = :b", {{":b", kChen}});
  db().commit();
  {
    // The list is destroyed at the end of this block, and the window is looked for afterwards, so
    // it must outlive the list that opened it.
    deposits::TfrmZYSF_YJJCJ0_LIST00 list;
    // The list is on the stack and must not be deleted by closing.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.setDatabase(&db());
    list.show();
    list.rbSJYECK->setChecked(true);
    list.Refresh();
    int row = -1;
    for (int r = 0; r < list.rows().size(); ++r)
      if (list.rows()[r].value("BRID00").toLongLong() == kChen) row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(list.N1->isVisible());
    // The menu item works on the current row, so the row is set before the trigger.
    list.DBGridEh1->setCurrentCell(row, 0);
    list.N1->trigger();
  }
  TfrmMZSF_BRXX00_ZHXX00* opened = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TfrmMZSF_BRXX00_ZHXX00*>(w)) opened = d;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->edBRXM00->text(), QStringLiteral("陈明"));
  EXPECT_EQ(opened->edBRXB00->text(), QStringLiteral("男"));
  EXPECT_EQ(opened->edBRCSRQ->text(), QStringLiteral("1970年03月12日"));
  EXPECT_EQ(opened->edMRN000->text(), "0000000101");
  EXPECT_EQ(opened->accounts->rowCount(), 1);
  // The payments 8001 and 8000: the window starts with the open ones here too.
  EXPECT_EQ(opened->payments->rowCount(), 2);
  // The test frees the window, then removes the factory, which refers to this test object.
  delete opened;
  UnregisterForm("TfrmMZSF_BRXX00_ZHXX00");
}

HIS_INSTANTIATE_DB_TEST(PatientDetailTest);

}  // namespace
}  // namespace his::patients

#include "patient_detail_test.moc"
