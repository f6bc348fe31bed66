// The discharge notice desk: which stays it lists and in which colour, and
// the notice's fields, with the operator who settled the discharge.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "patients/discharge_notice_form.h"
#include "patients/discharge_notice_service.h"
#include "patients/tests/desk_test_support.h"

namespace his::patients {
namespace {

// Seeds hospital stays in several states and checks which of them the discharge notice desk finds,
// how it colours them and what its notice says. Stay writes a patient and a stay tied together by
// the offset n, and Listed reduces a search to its inpatient numbers. Each test commits its rows,
// calls the service functions directly, then repeats the work through the form, which needs its
// database set before a query and a query before a print.
class DischargeNoticeTest : public testing::DeskTest {
 protected:
  // A stay of patient 96000 + n on the medical ward in the given state.
  void Stay(int n, const char* state, const char* discharged) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00) values (:b, :m, :x, '女', 1, '0')",
              {{":b", 96000 + n}, {":m", QString("N%1").arg(n)}, {":x", QString("病人%1").arg(n)}});
    // Stay(4, "4", "20261215") gives stay 96104 of patient 96004 with number FS0004. Without a
    // discharge day a typed null is bound, so CYRQ00 is stored as null and not as text.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, RYRQ00, RYSJ00,"
              " CYRQ00, RYBQ00, RZKS00, DQBQ00, DQKS00, RYCWH0, BRZT00) values (:z, :b, :h, :m, :x, '女', 1, '0',"
              " '20261201', '09:00:00', :c, 301, 201, 301, 201, 'NK05', :s)",
              {{":z", 96100 + n}, {":b", 96000 + n}, {":h", QString("FS%1").arg(n, 4, 10, QChar('0'))},
               {":m", QString("N%1").arg(n)}, {":x", QString("病人%1").arg(n)},
               {":c", discharged ? QVariant(QString::fromLatin1(discharged)) : QVariant(QMetaType(QMetaType::QString))},
               {":s", state}});
  }
  QStringList Listed(const QString& card, const QString& number) {
    const PickRows rows = SearchDischarged(db(), card, number);
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << rows.value(i, "ZYH000").toString().trimmed();
    return out;
  }
};

TEST_P(DischargeNoticeTest, OnlyStaysTheOfficeDischargedAreListedAndArrearsInRed) {
  const char* states[] = {"0", "1", "2", "3", "4", "5", "8", "9"};
  // States 3, 8 and 9 get a discharge day like 4 and 5 but are not expected below, so the state
  // decides and not the date.
  for (int i = 0; i < 8; ++i) Stay(i, states[i], i >= 3 ? "20261215" : nullptr);
  // Both cards belong to patients whose stays are found by number, so the empty result for PF05
  // can come from nothing but the card's ZT0000.
  db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values ('PF04', 'PF04', 96004, '1')");
  db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values ('PF05', 'PF05', 96005, '0')");
  db().commit();
  struct Case {
    const char *card, *number;
    QStringList listed;
  } cases[] = {
      {"", "FS", {"FS0004", "FS0005"}},
      {"", "FS0005", {"FS0005"}},
      {"PF04", "", {"FS0004"}},
      {"PF05", "", {}},  // a card no longer valid
      {"", "FS000_", {"FS0004", "FS0005"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.card) + "/" + c.number);
    EXPECT_EQ(Listed(c.card, c.number), c.listed);
  }

  TfrmZYSF_FSCYTZ f;
  f.setDatabase(&db());
  f.show();
  EXPECT_FALSE(f.BtnPrint->isEnabled());
  f.edZYH000->setText("FS");
  f.BtnQueryClick();
  ASSERT_EQ(f.RowCount(), 2);
  EXPECT_TRUE(f.BtnPrint->isEnabled());
  EXPECT_FALSE(f.RowColour(0).isValid()) << "settled and discharged: the grid's own colour";
  EXPECT_EQ(f.RowColour(1), QColor(Qt::red)) << "discharged in arrears";
  // FS0001 exists in state 1, so the empty list shows the state filter at work and not an unknown
  // number.
  f.edZYH000->setText("FS0001");
  f.BtnQueryClick();
  EXPECT_EQ(f.RowCount(), 0);
  EXPECT_TRUE(messages.sawText("没有符合要出院的病人信息!"));
  EXPECT_FALSE(f.BtnPrint->isEnabled());
}

TEST_P(DischargeNoticeTest, TheNoticeCarriesTheStayAndWhoSettledItsDischarge) {
  Stay(4, "4", "20261215");
  Stay(5, "5", "20261214");
  // Two settlements for one stay: the notice must name operator 1001, not the row whose JZY000 is
  // 0.
  db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, JZY000) values (96201, 96104, 96004, 0)");
  db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, JZY000) values (96202, 96104, 96004, 1001)");
  db().commit();
  const auto settled = DischargeNoticeFields(db(), 96104);
  ASSERT_TRUE(settled);
  const QHash<QString, QString> expected = {
      {"qrlb_ZYH000", "FS0004"}, {"qrlb_XM0000", "病人4"},   {"qrlb_XB0000", "女"},
      {"qrlb_DQBQ00", "内科病区"}, {"qrlb_DQKS00", "内科"},   {"qrlb_CWH000", "NK05"},
      {"qrlb_RYRQ00", "20261201"}, {"qrlb_CYRQ00", "20261215"}, {"qrlb_CZYXM0", "王收费"},
  };
  EXPECT_EQ(*settled, expected);
  const auto arrears = DischargeNoticeFields(db(), 96105);
  ASSERT_TRUE(arrears);
  EXPECT_EQ(arrears->value("qrlb_CZYXM0"), "") << "nobody settled a discharge in arrears";
  // An unknown stay gives no value at all, unlike the stay in arrears, which gives fields with a
  // blank operator.
  EXPECT_FALSE(DischargeNoticeFields(db(), 1));

  TfrmZYSF_FSCYTZ f;
  f.setDatabase(&db());
  QList<QHash<QString, QString>> previewed;
  // The callback holds previewed by reference, so the list has to outlive the click that fills it.
  f.setNoticePreview([&](const QHash<QString, QString>& fields) { previewed << fields; });
  f.edZYH000->setText("FS0004");
  f.BtnQueryClick();
  f.BtnPrintClick();
  ASSERT_EQ(previewed.size(), 1);
  EXPECT_EQ(previewed[0], expected);
}

HIS_INSTANTIATE_DB_TEST(DischargeNoticeTest);

}  // namespace
}  // namespace his::patients
