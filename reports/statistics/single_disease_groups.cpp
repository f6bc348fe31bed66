/*
 * Runs two reports on settlements by single-disease group, one on each tab of a window. Each tab
 * has its own stored procedure and its own batch number in batches_, and RunActiveTab replaces the
 * batch of the current tab only. The base window calls it before a result is read and then asks
 * the tab's compose function for the select, which binds the batch number stored by then. Closing
 * the window deletes the rows of both batches.
 */
#include "reports/statistics/single_disease_groups.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>
#include <algorithm>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::ListedColumn;
using rf::TfrmReportWindow;
using GF = GridFooter;
using Self = TFrmZYSF_ZDDBZBBTJ;

namespace {

const QString kFailure = QStringLiteral("住院诊断单病种汇总表统计失败!");
// Indexed by the current tab, so the order must follow the Tab enumeration: summary first, detail
// second.
const char* const kProcedures[] = {"SP_ZY_ZDDBZHZB", "SP_ZY_ZDDBZMXB"};
// Captions and fields are paired by position, and withPayers counts to 12. A new payer needs an
// entry at the same place in both arrays and a higher bound there.
const char* const kPayerCaptions[] = {"合计金额", "现金支付", "医保个人账户", "医保统筹基金", "医院支付", "保健支付",
                                      "商保个人账户", "商保统筹基金", "目录外费用", "目录内费用", "公务员补助", "民政补助"};
const char* const kPayerFields[] = {"SFXM02", "SFXM03", "SFXM04", "SFXM05", "SFXM06", "SFXM07",
                                    "SFXM08", "SFXM09", "SFXM10", "SFXM11", "SFXM12", "SFXM13"};

// The base window passes itself to the compose functions. The downcast holds because these pages
// are given only to a window of type Self.
Self& window(const TfrmStatisticsWindow& w) { return const_cast<Self&>(static_cast<const Self&>(w)); }

// Appends the twelve amounts to the columns given, each summed in the footer with two decimals, so
// both tabs end in the same block.
std::vector<ListedColumn> withPayers(std::vector<ListedColumn> c) {
  for (size_t i = 0; i < 12; ++i) c.push_back({kPayerFields[i], kPayerCaptions[i], 0, GF::Sum, "", {}, "#,##0.00"});
  return c;
}

std::vector<ResultPage> pagesOf() {
  std::vector<ResultPage> pages(Self::kTabCount);
  ResultPage& summary = pages[Self::kSummary];
  summary.caption = QStringLiteral("单病种组汇总表");
  summary.gridName = QStringLiteral("DBEH_DBZHZB");
  // Called when the page is read, not when it is declared, so it binds the batch of the latest run
  // of this tab.
  summary.compose = [](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral(
        "select ID0000, BMBH00, BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06, BZSM07, XMHJ00, SFXM01, SFXM02, SFXM03,"
        " SFXM04, SFXM05, SFXM06, SFXM07, SFXM08, SFXM09, SFXM10, SFXM11, SFXM12, SFXM13 from BM_YYSFTJ where ID0000 = :lvID0000");
    binds = {{QStringLiteral(":lvID0000"), window(w).batches()[Self::kSummary]}};
  };
  // SFXM01 is a head count here, so its sum is shown without decimals. The amounts start at
  // SFXM02.
  summary.columns = withPayers({{"BZSM01", "病区名称", 79, GF::StaticText, "合计"}, {"BZSM02", "科室名称", 72},
                                {"BZSM03", "单病种组名称", 95}, {"BZSM04", "医保中心", 110}, {"BZSM05", "工作状态", 72},
                                {"BZSM06", "年龄分组", 75}, {"BZSM07", "手术分组", 72}, {"SFXM01", "人数", 51, GF::Sum, "", {}, "0"}});
  ResultPage& detail = pages[Self::kDetail];
  detail.caption = QStringLiteral("单病种组明细表");
  detail.gridName = QStringLiteral("DBEH_DBZMXB");
  detail.compose = [](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral(
        "select ID0000, BMBH00, BZSM14, BZSM15, BZSM16, BZSM17, BZSM18, BZSM19, BZSM20, BZSM21, BZSM22, BZSM01, BZSM02,"
        " BZSM03, BZSM04, BZSM05, BZSM06, BZSM07, BZSM08, BZSM09, BZSM10, BZSM11, BZSM12, BZSM13, XMHJ00, SFXM01, SFXM02,"
        " SFXM03, SFXM04, SFXM05, SFXM06, SFXM07, SFXM08, SFXM09, SFXM10, SFXM11, SFXM12, SFXM13, SFXM14 from BM_YYSFTJ"
        " where ID0000 = :lvID0000");
    binds = {{QStringLiteral(":lvID0000"), window(w).batches()[Self::kDetail]}};
  };
  // In this procedure's rows SFXM01 holds the days of stay, not the number of people, while SFXM02
  // to SFXM13 are the same payers as in the summary.
  detail.columns = withPayers({{"BZSM14", "医保中心", 114, GF::StaticText, "合计"}, {"BZSM15", "医保类型", 67},
                               {"BZSM16", "住院号", 76}, {"BZSM17", "医保住院号", 87}, {"BZSM18", "医保卡号", 75},
                               {"BZSM19", "姓名", 77}, {"BZSM20", "性别", 46}, {"BZSM21", "年龄", 41},
                               {"BZSM22", "工作状态", 71}, {"BZSM01", "单位名称", 84}, {"BZSM02", "病区名称", 75},
                               {"BZSM03", "科室名称", 72}, {"BZSM04", "床号", 44}, {"BZSM05", "单病种组名称", 79},
                               {"BZSM06", "诊断疾病名称", 85}, {"BZSM07", "手术名称", 81}, {"BZSM08", "入院时间", 75},
                               {"BZSM09", "出院时间", 76}, {"BZSM10", "经管医生", 66}, {"BZSM11", "操作员", 60},
                               {"BZSM12", "家庭地址", 81}, {"BZSM13", "联系电话", 65},
                               {"SFXM01", "住院天数", 51, GF::Sum, "", {}, "0"}});
  return pages;
}

// Adds one lookup for the ward and one for the department. Their object names are what wardCode
// and departmentCode search for.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  // The departments from their own view: the wards' view holds no department.
  for (const auto& [caption, name, view] : {std::tuple{"病区名称", "edBQMC00", "VW_ZY_BQMC00"},
                                            std::tuple{"科室名称", "edKSMC00", "VW_ZY_KSMC00"}}) {
    TInputEditBDE* e = NewDepartmentLookup(g, w.db(), QString::fromLatin1(view), name);
    auto* label = new QLabel(QString::fromUtf8(caption), g);
    label->setBuddy(e);
    row->addWidget(label);
    row->addWidget(e);
  }
  row->addStretch();
  layout->addLayout(row);
}

StatisticsSpec specOf(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院诊断单病种组统计报表"));
  s.report.failureCaption = kFailure;
  // For D4 the base window sets the times to 00:00:00 and 23:59:59 and then calls fillControls,
  // which moves the start to 00:00:01. The end time stays.
  s.period = PeriodDefault::D4;
  s.change = ConditionChange::K1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("结账日期");
  s.report.hasPrint = false;
  s.report.hasShow = false;
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.addControls = addControls;
  // The times' design values.
  s.report.fillControls = [](TfrmReportWindow& w) { w.edFromTime->setTime(QTime(0, 0, 1)); };
  // An empty handler, so a double click on a row does nothing.
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.pages = pagesOf();
  // With its own run the window reads a page only when its tab is shown, and a false result stops
  // the run before anything is read.
  s.runBatches = [self](TfrmStatisticsWindow&) { return self->RunActiveTab(); };
  s.periodLine = [](const TfrmStatisticsWindow& w) { return rf::PeriodText(QStringLiteral("统计时间"), w.period()); };
  // The title follows the tab being shown and already starts with the hospital's name, hence
  // specialTitleWhole below.
  s.specialTitle = [](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName.trimmed() + (w.currentPage() == Self::kSummary
                                                         ? QStringLiteral("住院医保病人结算统计表(单病种汇总)")
                                                         : QStringLiteral("住院医保单病种病人结算统计表(单病种明细)"));
  };
  s.specialTitleWhole = true;
  return s;
}

}  // namespace

TFrmZYSF_ZDDBZBBTJ::TFrmZYSF_ZDDBZBBTJ(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(this), parent) {
  setObjectName(QStringLiteral("FrmZYSF_ZDDBZBBTJ"));
  setWindowTitle(QStringLiteral("住院诊断单病种组统计报表"));
  BtnQuery->setText(QStringLiteral("统计"));
  BtnExit->setText(QStringLiteral("退出"));
  setWindowState(windowState() | Qt::WindowMaximized);
  // Comes last because it sets up the lookups within this window, which the base constructor has
  // created by now.
  ApplyFrameLookupDefaults(this);
}

TFrmZYSF_ZDDBZBBTJ::~TFrmZYSF_ZDDBZBBTJ() = default;

std::optional<QString> TFrmZYSF_ZDDBZBBTJ::wardCode() const {
  // Position 1 is the second field of the department lookup, the code. The name at position 0 is
  // what the edit shows.
  const auto code = ChosenLookupValue(Control<TInputEditBDE>(*this, "edBQMC00"), 1);
  // A blank edit arrives as an empty string and becomes "0". A text that matches no choice arrives
  // as nullopt and is passed on, so the run can refuse it.
  return code && code->isEmpty() ? QStringLiteral("0") : code;
}

std::optional<QString> TFrmZYSF_ZDDBZBBTJ::departmentCode() const {
  const auto code = ChosenLookupValue(Control<TInputEditBDE>(*this, "edKSMC00"), 1);
  return code && code->isEmpty() ? QStringLiteral("0") : code;
}

// Checks both lookups, then replaces the tab's batch in a single transaction. The new number is
// stored only after the commit, so a failed run leaves the earlier batch and its number in place.
bool TFrmZYSF_ZDDBZBBTJ::RunActiveTab() {
  const auto ward = wardCode(), dept = departmentCode();
  if (!ward || !dept) {
    ShowInfoBox(!ward ? QStringLiteral("请从列表中选择病区!") : QStringLiteral("请从列表中选择科室!"));
    return false;
  }
  const int tab = currentPage();
  try {
    TransactionGuard tx(db());
    // The tab's previous rows go in the same transaction as the new run, so a rollback brings them
    // back. A number of 0 means the tab has no batch yet.
    if (batches_[size_t(tab)] != 0)
      db().exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :id"), {{QStringLiteral(":id"), batches_[size_t(tab)]}});
    StoredProc p(db(), QLatin1String(kProcedures[tab]));
    p.set(QStringLiteral("AS_KSRQ00"), edFromDate->date().toString(QStringLiteral("yyyyMMdd")));
    p.set(QStringLiteral("AS_KSSJ00"), edFromTime->time().toString(QStringLiteral("HH:mm:ss")));
    p.set(QStringLiteral("AS_JSRQ00"), edToDate->date().toString(QStringLiteral("yyyyMMdd")));
    p.set(QStringLiteral("AS_JSSJ00"), edToTime->time().toString(QStringLiteral("HH:mm:ss")));
    p.set(QStringLiteral("AS_BQBH00"), *ward);
    p.set(QStringLiteral("AS_KSBH00"), *dept);
    p.exec();
    // The procedure reports a refusal through this text and not by an exception. Anything but
    // blanks in it undoes the run, including the deletion above.
    const QString message = p.get(QStringLiteral("AD_YHMSG0")).toString();
    if (!message.trimmed().isEmpty()) {
      tx.rollback();
      ShowMessageDialog(kFailure, message, p.get(QStringLiteral("AD_SYSMSG")).toString());
      return false;
    }
    const qint64 batch = p.get(QStringLiteral("AD_ID0000")).toLongLong();
    tx.commit();
    // Set after the commit, so the number never points to rows that were rolled back.
    batches_[size_t(tab)] = batch;
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  return true;
}

void TFrmZYSF_ZDDBZBBTJ::closeEvent(QCloseEvent* event) {
  // Passing pointers lets DropBatches set the numbers to 0 once the rows are gone, so closing
  // again deletes nothing.
  DropBatches(db(), QStringLiteral("BM_YYSFTJ"), {&batches_[kSummary], &batches_[kDetail]});
  TfrmStatisticsWindow::closeEvent(event);
}

}  // namespace his::statistics
