/*
 * Shows what the patients in hospital at one moment have been charged, beside their deposits and
 * the balance. A procedure is run for a day and time, and two pages, one by ward and one by
 * patient, are then selected from the rows of BM_YYSFTJ that carry the run's id. specOf describes
 * all this to the base window, and captionItems names or hides the item columns of both pages. The
 * constructor then reduces the period controls to a single moment and closes the pages when the
 * day changes.
 */
#include "reports/statistics/finance_charges.h"

#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QTimeEdit>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "report_framework/report_run_service.h"
#include "reports/income/income_lines.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TfrmZYSF_ZYBRCWFYTJ;

namespace {

// The item columns both selects read. SFXM97 (the deposits) and SFXM99 (the key to the patient)
// lie beyond this range and are written out in the SQL by themselves.
constexpr int kItems = 80;
const QString kTitle = QStringLiteral("在院病人(财务)费用统计表");

// arg replaces every %1 of the pattern with the same digits, so a column and its alias stay
// paired. The patterns begin with a comma, so the result can only follow another column.
QString items(const QString& pattern) {
  QString out;
  for (int n = 1; n <= kItems; ++n) out += pattern.arg(income::ColumnDigits(n));
  return out;
}

// The total row (a code that is no department) after the wards, the wards in
// their display order.
const QString kOrder = QStringLiteral(" order by case when C.BMBH00 is null then 1 else 0 end, C.PXXH00, A.BMBH00");

// Each page's item columns under the invoice item in use of their code,
// hidden without one; the deposits and the balance named whatever the items.
void captionItems(const TfrmStatisticsWindow&, Database& db, std::vector<GridColumnSpec>& columns) {
  // The whole name must match, so XMHJ00 and YJJYE0 are left alone. Case is ignored, so the match
  // doesn't depend on how the database spells column names.
  static const QRegularExpression item(QStringLiteral("^SFXM(\\d{2})$"), QRegularExpression::CaseInsensitiveOption);
  const QHash<QString, QString> names = InvoiceItemsInUse(db);
  for (GridColumnSpec& c : columns) {
    const auto m = item.match(c.field);
    // SFXM97 fits the pattern too, but holds the deposits; without this test it would be
    // captioned, or hidden, like an item.
    if (!m.hasMatch() || m.captured(1) == QLatin1String("97")) continue;
    // A code that isn't in use yields an empty text, and the next line hides the column on that
    // ground.
    c.caption = names.value(m.captured(1));
    c.visible = !c.caption.isEmpty();
    c.width = rf::CharacterPixels(12);
  }
}

// Gives each page the same column adjustment, so an item has the same caption and visibility on
// both.
ResultPage page(const QString& caption, const QString& select) {
  ResultPage p;
  p.caption = caption;
  p.select = select;
  p.adjustColumns = captionItems;
  return p;
}

StatisticsSpec specOf() {
  StatisticsSpec s = StatisticsOf(QStringLiteral("在院病人(财务)费用报表"));
  s.report.failureCaption = QStringLiteral("在院病人(财务)费用统计失败!");
  // A day and a time: today at the layout's 23:59:59 when shown.
  s.period = PeriodDefault::D2;
  s.report.fillControls = [](TfrmReportWindow& w) { w.edFromTime->setTime(QTime(23, 59, 59)); };
  s.change = ConditionChange::K1;
  s.list = ListPrint::L1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("在院时间");
  s.report.branch = true;
  s.report.hasShow = false;
  s.report.hasSpecial = true;
  s.report.printCaption = QStringLiteral("打印列表(&P)");
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_ZYYYF0_CWTJ00");
  // The moment is the from day and time.
  s.report.inputs = [](const TfrmReportWindow& w) {
    // The procedure's end day and time are filled from the from controls, because the constructor
    // hides the others.
    return std::vector<rf::ProcInput>{{QStringLiteral("as_JSRQ00"), w.edFromDate->date().toString(QStringLiteral("yyyyMMdd"))},
                                      {QStringLiteral("as_JSSJ00"), w.edFromTime->time().toString(QStringLiteral("HH:mm:ss"))}};
  };
  s.report.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("病区"), 10},
                             {QStringLiteral("ZYH000"), QStringLiteral("住院号"), 10},
                             {QStringLiteral("XM0000"), QStringLiteral("姓名"), 10},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0},
                             {QStringLiteral("SFXM97"), QStringLiteral("预交总额"), 10},
                             {QStringLiteral("YJJYE0"), QStringLiteral("预交金余额"), 10}};
  rf::TypeItemColumnsAsMoney(s.report.captions, 97);
  // These two don't follow the numbered item names, so they are typed one by one.
  for (const char* f : {"XMHJ00", "YJJYE0"}) s.report.captions.types.insert(QLatin1String(f), GridValueType::Money);
  // A row whose code finds no department becomes the total row, hence the left joins. C.BMBH00 is
  // grouped because kOrder tests it. The balance is deposits less charges: 5000 paid in and 3200
  // charged leave 1800, and the reverse gives -1800. The patient page turns nulls into 0 first, as
  // a null on either side would make the balance null.
  s.pages = {page(QStringLiteral("按病区显示 "),
                  QStringLiteral("select A.BMBH00, coalesce(max(C.BMMC00), ' 总 计') BMMC00, sum(A.XMHJ00) XMHJ00") +
                      items(QStringLiteral(", sum(A.SFXM%1) SFXM%1")) +
                      QStringLiteral(", sum(A.SFXM97) SFXM97, sum(A.SFXM97) - sum(A.XMHJ00) YJJYE0"
                                     " from BM_YYSFTJ A left join BM_BMBM00 C on C.BMBH00 = A.BMBH00 where A.ID0000 = :lvID0000"
                                     " group by C.PXXH00, A.BMBH00, C.BMBH00") +
                      kOrder),
             page(QStringLiteral("按病人显示 "),
                  QStringLiteral("select A.BMBH00, coalesce(C.BMMC00, ' 总 计') BMMC00, E.ZYH000, E.XM0000, A.XMHJ00") +
                      items(QStringLiteral(", A.SFXM%1")) +
                      QStringLiteral(", A.SFXM97, coalesce(A.SFXM97, 0) - coalesce(A.XMHJ00, 0) YJJYE0 from BM_YYSFTJ A"
                                     " left join BM_BMBM00 C on C.BMBH00 = A.BMBH00 left join ZY_BRXXB0 E on E.ZYID00 = A.SFXM99"
                                     " where A.ID0000 = :lvID0000") +
                      kOrder + QStringLiteral(", E.ZYH000"))};
  // The first page is the run's own result.
  s.report.adjustColumns = [](const TfrmReportWindow& w, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
    captionItems(static_cast<const TfrmStatisticsWindow&>(w), db, columns);
  };
  // The cast holds because specOf is used only by this class's constructor. The prefix is worked
  // out at each call, so it follows the branch then selected.
  s.listTitle = [](const TfrmStatisticsWindow& w) { return static_cast<const Self&>(w).TitlePrefix() + kTitle; };
  // Copies the function just assigned, so it must stay after that assignment.
  s.specialTitle = s.listTitle;
  s.specialTitleWhole = true;
  s.periodLine = [](const TfrmStatisticsWindow& w) {
    return QStringLiteral("在院时间:") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           w.edFromTime->time().toString(QStringLiteral("HH:mm:ss"));
  };
  return s;
}

}  // namespace

TfrmZYSF_ZYBRCWFYTJ::TfrmZYSF_ZYBRCWFYTJ(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYBRCWFYTJ"));
  setWindowTitle(QStringLiteral("在院病人(财务)费用报表"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(751, 419);
  // One moment: no end of a period is asked.
  for (QWidget* x : std::initializer_list<QWidget*>{edToDate, edToTime, Control<QLabel>(*this, "lblUntil")})
    if (x) x->hide();
  // Another day closes both results; another time or branch does not.
  connect(edFromDate, &QDateEdit::dateChanged, this, [this] { ClosePages(); });
}

TfrmZYSF_ZYBRCWFYTJ::~TfrmZYSF_ZYBRCWFYTJ() = default;

// The qualifier is needed: inside the class the plain name would find this member instead of the
// function of the namespace.
QString TfrmZYSF_ZYBRCWFYTJ::InvoiceItemCaption(const QString& field) const {
  return statistics::InvoiceItemCaption(db(), field);
}

// A missing branch box, no selection (index -1) and the first entry (index 0) all count as no
// particular branch; only an index from 1 up passes its text as a chosen one.
QString TfrmZYSF_ZYBRCWFYTJ::TitlePrefix() const {
  return rf::BranchTitle(edYYJC00 ? edYYJC00->currentText() : QString(), !edYYJC00 || edYYJC00->currentIndex() <= 0,
                         Session().HospitalShortName);
}

}  // namespace his::statistics
