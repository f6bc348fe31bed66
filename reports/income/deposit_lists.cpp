/*
 * Serves three lists of deposit payments (collected, taken back, voided) from one set of
 * functions. The window's "depositList" property says which list it is, and familyOf turns that
 * into the wording and the sort orders. The shared compose, columns, title and print code branch
 * on the same property, so it must be set before any of them runs. The chosen sort order is read
 * from a second property, "order", as an index into the family's table.
 */
#include "reports/income/deposit_lists.h"

#include <QDate>
#include <QPushButton>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The columns text goes straight into "order by", so it may use only the aliases compose defines:
// P for the payment, B for the patient, R for the receipt. An empty caption marks an order that
// gets no menu item.
struct Order {
  const char* caption;
  const char* columns;
};

struct Family {
  const char *caption, *periodLabel, *operatorLabel, *titleWord;
  std::vector<Order> orders;  // the first is the default
};

// The tables are built once, on first use, and shared by all windows. An order's position is the
// number the menu and the "order" property use, so inserting or moving entries changes what a
// number means and which order is the default.
const Family& familyOf(DepositList kind) {
  static const Family collections{"住院预交金收入统计", "交款时间", "操作员", "住院病人预交金收入统计表",
                                  {{"按收费员", "P.CZYXM0, P.JFRQ00, P.JFSJ00"},
                                   {"按票据序号", "R.PJXH00"},
                                   {"按病案号", "B.MRN000, P.JFRQ00"},
                                   {"按交款日期", "P.JFRQ00"}}};
  static const Family takeBacks{"住院预交金退出统计", "回收时间", "退出员", "住院病人预交金退出统计表",
                                {{"", "R.HSRQ00, R.HSSJ00"},
                                 {"按票据序号", "R.PJXH00"},
                                 {"按病案号", "B.MRN000, P.JFRQ00"},
                                 {"按交款日期", "P.JFRQ00"},
                                 {"按姓名收费员交缴日期", "B.BRXM00, P.CZYXM0, P.JFRQ00, P.JFSJ00"},
                                 {"按姓名交缴日期收费员", "B.BRXM00, P.JFRQ00, P.JFSJ00, P.CZYXM0"}}};
  static const Family voids{"住院预交金作废统计", "作废时间", "作废员", "住院病人预交金作废统计表",
                            {{"按票据序号", "R.PJXH00"}, {"按病案号", "B.MRN000, P.JFRQ00"}, {"按交款日期", "P.JFRQ00"}}};
  return kind == DepositList::Collections ? collections : kind == DepositList::TakeBacks ? takeBacks : voids;
}

// An unset property reads as 0, which is Collections, so a window that lacks it would behave as
// the collections list.
DepositList kindOf(const TfrmReportWindow& w) { return DepositList(w.property("depositList").toInt()); }

// The chosen order's columns (the default before any choice).
QString orderOf(const TfrmReportWindow& w) {
  const Family& f = familyOf(kindOf(w));
  // An unset property gives 0, the default order. Clamping keeps the index inside the family's
  // table: with the three orders of the voids, 5 becomes 2 and -1 becomes 0.
  const int chosen = std::clamp(w.property("order").toInt(), 0, int(f.orders.size()) - 1);
  return QString::fromLatin1(f.orders[size_t(chosen)].columns);
}

// The voids have no branch box, so the hospital's name is used and edYYJC00 is tested before it is
// dereferenced.
QString heading(const TfrmReportWindow& w) {
  if (kindOf(w) == DepositList::Voids || !w.edYYJC00) return Session().HospitalShortName;
  return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
}

QString title(const TfrmReportWindow& w) { return heading(w) + QString::fromUtf8(familyOf(kindOf(w)).titleWord); }

QString periodLine(const TfrmReportWindow& w) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("统计时间:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 至 ") + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
         QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss"));
}

// The payment's own columns (its take-back stamps are the receipt's).
const QString kPaymentColumns = QStringLiteral(
    "P.DJH000, P.BRID00, P.ZYID00, P.JFLBID, P.PJH000, P.JFRQ00, P.JFSJ00, P.ZFFS00, P.ZFFSMC, P.JFJE00, P.JFBZ00,"
    " P.ZPH000, P.ZPKHYH, P.ZPDWMC, P.ZPZH00, P.JFCZY0, P.CZYXM0, P.CZYKS0, P.JKBID0, P.JZDH00");

// Builds one select in steps: columns, joins, period, operator, the rule of the list, branch, and
// last the order. Each value the user enters is bound under a name that must match the placeholder
// added beside it.
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const DepositList kind = kindOf(w);
  const report_framework::ReportPeriod p = w.period();
  const bool collections = kind == DepositList::Collections;
  sql = collections ? QStringLiteral("select %1, B.MRN000, B.BRXM00, R.PJXH00").arg(kPaymentColumns)
                    : QStringLiteral("select %1, B.MRN000, B.BRXM00, R.PJXH00, R.HSRQ00, R.HSSJ00, R.HSCZXM, R.JKDID0,"
                                     " case when P.JZDH00 = 1 then '作废回收' when P.JZDH00 = 2 then '退款回收'"
                                     " else '结算回收' end as BZ0000").arg(kPaymentColumns);
  // The booked department: of a collection its own or its cashier's; of a
  // take-back the taking-back operator's, else the cashier's.
  sql += QStringLiteral(" from ZY_BRJFB0 P join BM_BRXXB0 B on B.BRID00 = P.BRID00 join ZY_PJSYQK R on R.PJH000 = P.PJH000"
                        " left join BM_YGBM00 Y on Y.YGBH00 = P.JFCZY0 left join BM_YGBM00 H on H.YGBH00 = R.HSCZY0"
                        " left join BM_BMBM00 K on K.BMBH00 = ");
  sql += collections ? QStringLiteral("case when coalesce(P.CZYKS0, 0) <> 0 then P.CZYKS0 else Y.BMBH00 end")
                     : QStringLiteral("coalesce(H.BMBH00, Y.BMBH00)");
  // A condition that always holds lets each later part simply begin with " and ", whichever parts
  // are present.
  sql += QStringLiteral(" where 1 = 1");
  // Collections are dated by the payment, the other two lists by the receipt's take-back. A
  // deposit paid in March and taken back in April is thus in the April period of the take-backs.
  const QString day = collections ? QStringLiteral("P.JFRQ00") : QStringLiteral("R.HSRQ00");
  const QString time = collections ? QStringLiteral("P.JFSJ00") : QStringLiteral("R.HSSJ00");
  report_framework::AddPeriodConditions(sql, binds, day, time, collections ? QStringLiteral("JFRQ") : QStringLiteral("HSRQ"), p);
  const QString who = w.edSFY000->text();
  if (!who.trimmed().isEmpty()) {
    // A collection's operator as typed; a take-back's or a void's trimmed.
    sql += collections ? QStringLiteral(" and P.CZYXM0 = :lvCZYXM0") : QStringLiteral(" and trim(R.HSCZXM) = :lvHSCZXM");
    binds.emplace_back(collections ? QStringLiteral(":lvCZYXM0") : QStringLiteral(":lvHSCZXM"), collections ? who : who.trimmed());
  }
  // The first two rules come from the shared deposit figures, so a change there changes these
  // lists too. The voids' rule is written out here and requires JZDH00 = 1, the same value the
  // select labels as a void.
  switch (kind) {
    case DepositList::Collections:
      sql += QStringLiteral(" and ") + CountedDeposit() + QStringLiteral(" and P.ZFFS00 in (1, 2, 8)");
      break;
    case DepositList::TakeBacks:
      sql += QStringLiteral(" and ") + TakenBackDeposit();
      break;
    case DepositList::Voids:
      sql += QStringLiteral(" and R.PLBH00 in (4, 8) and R.SFDY00 = 'Y' and P.JZDH00 = 1");
      break;
  }
  sql.replace(QStringLiteral("P."), QStringLiteral("P.")).replace(QStringLiteral("R."), QStringLiteral("R."));
  // The voids window is built without a branch choice, so its list covers every branch. For the
  // others an empty id or "0" means the same.
  if (kind != DepositList::Voids) {
    const QString branch = w.as_YYID00().trimmed();
    if (!branch.isEmpty() && branch != QLatin1String("0")) {
      sql += QStringLiteral(" and K.YYID00 = :lvYYID00");
      binds.emplace_back(QStringLiteral(":lvYYID00"), branch);
    }
  }
  // The order is picked by index from the fixed table and is never text typed by the user.
  sql += QStringLiteral(" order by ") + orderOf(w);
}

void columns(const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
  const DepositList kind = kindOf(w);
  const bool voids = kind == DepositList::Voids;
  std::vector<ListedColumn> listed;
  if (kind == DepositList::Collections)
    listed = {{"DJH000", "单据号", 45, GridFooter::StaticText, "合计:"},
              {"PJXH00", "票据序号", 58, GridFooter::Count},
              {"BRXM00", "病人姓名", 57},
              {"MRN000", "病案号", 56},
              {"JFRQ00", "交款日期", 60},
              {"JFSJ00", "交款时间", 62},
              {"CZYXM0", "操作员", 48},
              {"JFJE00", "交款金额", 79, GridFooter::Sum},
              {"ZFFSMC", "支付方式", 57},
              {"ZPH000", "支票号", 44},
              {"ZPDWMC", "支票单位", 57},
              {"JKBID0", "缴款单号", 44}};
  else
    listed = {{"DJH000", "单据号", 44, GridFooter::StaticText, "合计:"},
              {"PJXH00", "票据序号", 58, GridFooter::Count},
              {"BRXM00", "病人姓名", 59},
              {"MRN000", "病案号", 52},
              {"JFRQ00", "交款日期", 60},
              {"JFSJ00", "交款时间", 59},
              {"ZFFSMC", "支付方式", 58},
              {"CZYXM0", "交款员", 60},
              {"JFJE00", "交款金额", 62, GridFooter::Sum},
              {"HSRQ00", voids ? "作废日期" : "退出日期", 58},
              {"HSSJ00", voids ? "作废时间" : "退出时间", 60},
              {"HSCZXM", voids ? "作废员" : "退出员", 45},
              {"BZ0000", "回收标志", 60},
              {"JKDID0", "缴款单号", 46}};
  // The mark must stay the second to last entry: of the 14 columns this removes the 13th, BZ0000,
  // and keeps JKDID0. A column added behind it would make this line drop the wrong one.
  if (voids) listed.erase(listed.end() - 2);  // no take-back mark
  ShowListedColumns(columns, listed, {QStringLiteral("JFJE00")});
}

// The shortest decimal text of a footer's number.
QString shortest(const QString& text) {
  // Group separators are removed before parsing, so "1,234.50" becomes "1234.5" and "300.00"
  // becomes "300". Text that is not a number, such as an empty footer, is returned unchanged.
  bool ok = false;
  const double v = QString(text).remove(QLatin1Char(',')).toDouble(&ok);
  return ok ? QString::number(v, 'g', 15) : text;
}

}  // namespace

ReportSpec DepositListSpec(DepositList kind) {
  const Family& f = familyOf(kind);
  ReportSpec s;
  s.caption = QString::fromUtf8(f.caption);
  s.failureCaption = s.caption + QStringLiteral("失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QString::fromUtf8(f.periodLabel);
  s.operatorLookup = true;
  s.branch = kind != DepositList::Voids;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.hasShow = true;
  s.run = report_framework::RunKind::R2;
  s.checkEmpty = true;
  s.compose = compose;
  s.captions.types = {{QStringLiteral("JFJE00"), GridValueType::Money}};
  s.adjustColumns = columns;
  s.titleOf = title;
  s.gridSubtitle = periodLine;
  // The kind is captured by value because the callback runs after DepositListSpec has returned.
  // The property is set first, as the shared functions look the kind up there.
  s.fillControls = [kind](TfrmReportWindow& w) {
    w.setProperty("depositList", int(kind));
    // The right-button menu of orders (the take-backs' default has no item).
    const Family& f = familyOf(kind);
    std::vector<std::pair<int, QString>> orders;
    // Items carry their index in the full table, not their place in the menu. The take-backs skip
    // index 0, so their items are numbered 1 to 5.
    for (size_t i = 0; i < f.orders.size(); ++i)
      if (*f.orders[i].caption) orders.push_back({int(i), QString::fromUtf8(f.orders[i].caption)});
    AddSortMenu(w, orders, kind == DepositList::Collections ? 0 : -1);
    w.edSFY000->setObjectName(QStringLiteral("edSFY000"));
    // Another branch of the take-backs is another list, run at once.
    if (kind == DepositList::TakeBacks)
      QObject::connect(w.edYYJC00, &QComboBox::currentIndexChanged, &w, [&w] { w.BtnQueryClick(); });
  };
  // The count and the sum are taken from the grid's footers, so they depend on PJXH00 and JFJE00
  // keeping their Count and Sum footers in columns(). The lambda captures the local strings by
  // reference and is valid only while this function is running.
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    const GridModel* m = w.Result;
    const QString count = m->footerValue(m->columnOfField(QStringLiteral("PJXH00")));
    const QString sum = m->footerValue(m->columnOfField(QStringLiteral("JFJE00")));
    const bool reviewer = kindOf(w) != DepositList::Voids;
    PrintIncomeList(w.DBGridEh1, title(w), periodLine(w), [&](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L = QStringLiteral("张数:") + shortest(count) + QStringLiteral("、合计金额:");
      f.qrlbHJJE00_V = shortest(sum) + QStringLiteral("元");
      if (reviewer) f.QRLabel10 = QStringLiteral("复核员:");
    });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, title(w), periodLine(w), w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewDepositList(Database& db, DepositList kind) {
  auto* w = new TfrmReportWindow(db, DepositListSpec(kind));
  w->setObjectName(kind == DepositList::Collections ? QStringLiteral("frmZYSF_YJJSRMX_BaoBiao")
                   : kind == DepositList::TakeBacks ? QStringLiteral("frmZYSF_YJJHSMX_BaoBiao")
                                                    : QStringLiteral("frmZYSF_YJJZFMX_BaoBiao"));
  // Set here as well as in fillControls, so the window returned to the caller carries its kind in
  // any case.
  w->setProperty("depositList", int(kind));
  return w;
}

}  // namespace his::income
