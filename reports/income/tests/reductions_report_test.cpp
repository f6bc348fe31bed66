// The reductions statistics over the reductions the desks record: 韩雪's
// application (20.00 a day off her bed for two days) approved today through
// the reduction desk's service (a line of the bed's reduction item, -40.00,
// mark '3') and undone again (its reversing line), and a medical-tech item
// of 卢敏's reduced by 8.00 before it was charged (mark '4', approved by
// 马主任). Counted by hand: 40.00, -40.00 and 8.00.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "charges/reduction_applications_service.h"
#include "core/db/money.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "reports/income/reductions_report.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

constexpr qint64 kStay = 583, kPatient = 90083;

class ReductionsReportTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    schema::seedSettlementStays(db());
    schema::seedReductionsDemo(db());
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  charges::ApplicationRequest request() {
    charges::ApplicationRequest r;
    r.application = db().scalar("select SQID00 from ZY_FYJMSQ where ZYID00 = :z", {{":z", kStay}}).toLongLong();
    r.stay = kStay;
    r.patient = kPatient;
    r.document = db().scalar("select coalesce(DJH000, 0) from ZY_FYJMSQ where SQID00 = :id", {{":id", r.application}}).toLongLong();
    r.reduced = Money::fromVariant(db().scalar("select SJJMJE from ZY_FYJMSQ where SQID00 = :id", {{":id", r.application}}));
    r.operatorId = 1001;
    r.operatorName = QStringLiteral("王收费");
    r.operatorDept = 101;
    db().rollback();
    return r;
  }
  std::unique_ptr<report_framework::TfrmReportWindow> today() {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewReductionsReport(db()));
    w->show();
    w->edFromDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // "amount approver applicant" per row.
  static QStringList rows(const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
      out << Money::parse(m->editText(r, m->columnOfField("JMJE00"))).value_or(Money()).toString(2) + " " +
                 m->editText(r, m->columnOfField("JMSHR0")) + " " + m->editText(r, m->columnOfField("SQCZYM"));
    return out;
  }
  SessionState session_;
};

TEST_P(ReductionsReportTest, AReductionAndItsUndoAndOneBeforeCharging) {
  ASSERT_FALSE(charges::ApproveReductionApplication(db(), request()).refused());
  ASSERT_FALSE(charges::UndoReductionApplication(db(), request()).refused());
  // A medical-tech item reduced before it was charged, charged today.
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, JMBZ00,"
            " JMJE00, JMSHR0, JMYY00, CXBZ00, JZDH00, CZRQ00, CZSJ00, CZYXM0) values (:id, 880001, 590, 90090, '0000000190', 6,"
            " '心电图检查', 1, 32, 32, '4', 8, '马主任', '低保', 'Z', 0, SERVER_DATE(), '10:00:00', '王收费')",
            {{":id", db().nextVal("SQ_ZY_FYMX00_MXID00")}});
  db().commit();

  auto w = today();
  EXPECT_EQ(w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage(),
            QStringLiteral("金额一栏为负数表示该条记录为撤消减免"));
  w->BtnQueryClick();
  const QStringList all = rows(w->Result);
  ASSERT_EQ(all.size(), 3) << all.join('|').toStdString();
  EXPECT_TRUE(all.at(0).startsWith(QStringLiteral("40.00 ")));
  EXPECT_TRUE(all.at(1).startsWith(QStringLiteral("-40.00 ")));
  EXPECT_EQ(all.at(2), QStringLiteral("8.00 马主任 王收费"));
  // The footer: the count, the quantities and the amounts; the undo takes
  // its reduction back.
  EXPECT_EQ(w->Result->footerValue(w->Result->columnOfField("RYCWH0")), QStringLiteral("3"));
  EXPECT_EQ(Money::parse(w->Result->footerValue(w->Result->columnOfField("JMJE00"))).value_or(Money()).toString(2),
            QStringLiteral("8.00"));

  // Each kind apart.
  auto* kind = w->findChild<QComboBox*>(QStringLiteral("edBDYY00"));
  kind->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result), QStringList{"8.00 马主任 王收费"});
  kind->setCurrentIndex(2);
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result).size(), 2);
  // One approver as typed; nobody of that name: the message, the focus on
  // the from date, nothing to print.
  kind->setCurrentIndex(0);
  w->findChild<TInputEditBDE*>(QStringLiteral("edSHR000"))->setText(QStringLiteral("马主任"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result), QStringList{"8.00 马主任 王收费"});
  w->findChild<TInputEditBDE*>(QStringLiteral("edSHR000"))->setText(QStringLiteral("马主"));
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("没有满足条件的信息,请重新输入查询条件进行统计!")));
  EXPECT_FALSE(w->BtnPrint->isEnabled());

  // The list and the grid printer.
  w->findChild<TInputEditBDE*>(QStringLiteral("edSHR000"))->setText(QString());
  w->BtnQueryClick();
  w->BtnPrint->click();
  QString printed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(printed.contains(QStringLiteral("市一院住院收费减免统计报表"))) << printed.toStdString();
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院住院收费减免统计报表"));
  EXPECT_TRUE(printing::PrintGridData().subtitle.startsWith(QStringLiteral("统计时间:")));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: 王收费")));
}

HIS_INSTANTIATE_DB_TEST(ReductionsReportTest);

}  // namespace
}  // namespace his::income
