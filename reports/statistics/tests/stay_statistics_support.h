#pragma once
// Stays the statistics tests make for themselves on the test hospital: each
// admitted into a ward with its patient, charged, paid deposits and settled
// as the demo's own seeds do, or moved by the schema's procedures (cancels,
// fee-category changes, kept beds). The tests count their figures from what
// they did here.
#include <QApplication>
#include <QDateEdit>
#include <QDate>
#include <QWidget>
#include <deque>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "printing/rp_preview_form.h"
#include "reports/statistics/statistics_window.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"
#include "testing/db_fixture.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::statistics::testing_support {

inline QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

class StayStatisticsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    for (const char* bed : {"NK51", "NK52", "NK53", "WK51", "WK52"})
      db().exec("insert into BM_CWK000 (CH0000, BQH000, CWDJMC, CWF000, CWZT00) values (:c, :w, '普通', 30, '0')",
                {{":c", QString::fromLatin1(bed)}, {":w", bed[0] == 'N' ? 301 : 302}});
    db().commit();
  }

  // A stay of patient 90000 + stay, in the ward and bed, admitted on the
  // day, in the state; discharged (CYRQ00, SJCYRQ) on `left` when given.
  void admit(qint64 stay, const char* state, const QDate& admitted, const QDate& left = {}, int ward = 301,
             const char* bed = "", bool insured = false) {
    names_.push_back(QStringLiteral("病人%1").arg(stay).toUtf8());
    numbers_.push_back(QStringLiteral("T%1").arg(stay).toUtf8());
    schema::DemoStay s{90000 + stay, stay, numbers_.back().constData(), names_.back().constData(), "男", "19700101", ward,
                       bed, insured};
    schema::SeedDemoStay(db(), s);
    db().exec("update ZY_BRXXB0 set BRZT00 = :st, RYRQ00 = :ry, CZYXM0 = '王收费', ZZYSXM = SXYSXM where ZYID00 = :z",
              {{":st", QString::fromLatin1(state)}, {":ry", Day(admitted)}, {":z", stay}});
    if (left.isValid())
      db().exec("update ZY_BRXXB0 set CYRQ00 = :c, CYSJ00 = '15:00:00', SJCYRQ = :c2, CYDJRQ = :c3 where ZYID00 = :z",
                {{":c", Day(left)}, {":c2", Day(left)}, {":c3", Day(left)}, {":z", stay}});
    db().commit();
    stays_.push_back(s);
  }
  // One document of the stay on the day: lines of (item, price in cents,
  // quantity); its total.
  Money charge(qint64 stay, const QDate& day, const QList<schema::DemoLine>& lines) {
    dayTexts_.push_back(Day(day).toLatin1());
    Money total;
    schema::SeedDemoDocument(db(), {stay, nullptr, dayTexts_.back().constData(), lines}, &total);
    db().commit();
    return total;
  }
  Money deposit(qint64 stay, qint64 cents) {
    for (const schema::DemoStay& s : stays_)
      if (s.stay == stay) schema::SeedDeposit(db(), s, Money::fromCents(cents));
    db().commit();
    return Money::fromCents(cents);
  }
  qint64 settle(qint64 stay, const QDate& day) {
    const qint64 n = schema::SeedDemoSettlement(db(), stay, Day(day), "12:00:00", Money());
    db().commit();
    return n;
  }

  // A window shown over the period, run.
  template <class Make>
  std::unique_ptr<TfrmStatisticsWindow> open(Make make, const QDate& from, const QDate& to, bool run = true) {
    std::unique_ptr<TfrmStatisticsWindow> w(make(db()));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(from);
    w->edToDate->setDate(to);
    if (run) w->BtnQueryClick();
    return w;
  }
  // A column's values down the shown rows.
  static QStringList column(const TfrmStatisticsWindow& w, const QString& field) {
    QStringList out;
    const int c = w.Result->columnOfField(field);
    for (int r = 0; c >= 0 && r < w.Result->rowCount(); ++r) out << w.Result->editText(r, c).trimmed();
    return out;
  }
  static QString footer(const TfrmStatisticsWindow& w, const QString& field) {
    const int c = w.Result->columnOfField(field);
    return c < 0 ? QString() : w.Result->footerValue(c);
  }
  // The texts of the list print's preview (closed after reading).
  static QStringList printedList(printing::TFormRpPreview** kept = nullptr) {
    QStringList printed;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
        for (const auto& page : p->Pages().pages) printed << page.texts();
        if (kept) {
          *kept = p;
        } else {
          p->close();
        }
      }
    return printed;
  }

  std::vector<schema::DemoStay> stays_;

 private:
  std::deque<QByteArray> names_, numbers_, dayTexts_;
};

}  // namespace his::statistics::testing_support
