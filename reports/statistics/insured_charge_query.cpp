/*
 * Lists insured inpatients with their charges and the shares paid by themselves and by the
 * insurance, and prints that list on a template. The inputs are created by addControls during the
 * base constructor, found again by name in this constructor and filled by fillLists. A run turns
 * them into an InsuredShareQuery through Query, and InsuredChargeShares computes the rows from it.
 * Printing reads no charges again: it copies the rows shown in the grid and adds one row
 * describing the inputs.
 */
#include "reports/statistics/insured_charge_query.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "printing/layout_form.h"
#include "reports/statistics/insured_charge_shares.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::TfrmReportWindow;

namespace {

const QString kTemplate = QStringLiteral("医保病人费用查询.fr3");

// An unchecked cast: the callbacks that use it may only be attached to this window class.
TfrmZYSF_ZYYBBRFYCX& query(const TfrmReportWindow& w) {
  return const_cast<TfrmZYSF_ZYYBBRFYCX&>(static_cast<const TfrmZYSF_ZYYBBRFYCX&>(w));
}

// The inputs, found again by their names once the window is built.
void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  const auto labelled = [&](const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, g);
    label->setBuddy(input);
    row->addWidget(label);
    row->addWidget(input);
  };
  auto* ward = new TExpandComboBox(g);
  ward->setObjectName(QStringLiteral("EcbBQMC"));
  labelled(QStringLiteral("病区名称："), ward);
  auto* number = new QLineEdit(g);
  number->setObjectName(QStringLiteral("edZYH"));
  labelled(QStringLiteral("住 院 号："), number);
  auto* centre = new TExpandComboBox(g);
  centre->setObjectName(QStringLiteral("EcbYBZX"));
  labelled(QStringLiteral("医保中心："), centre);
  // The group keeps exactly one of the three buttons on, apart from any other radio buttons in the
  // same box.
  auto* kinds = new QButtonGroup(g);
  const auto radio = [&](const QString& caption, const char* name) {
    auto* b = new QRadioButton(caption, g);
    b->setObjectName(QString::fromLatin1(name));
    kinds->addButton(b);
    row->addWidget(b);
    return b;
  };
  radio(QStringLiteral("全部"), "RBquanbu")->setChecked(true);
  radio(QStringLiteral("医保病人"), "RByibao");
  radio(QStringLiteral("农合病人"), "RBNH");
  box->insertLayout(0, row);
}

// Needs the member pointers set by the constructor, so it must run after them. Wards and centres
// are read in one transaction, ended by a rollback on success and on failure alike.
void fillLists(TfrmReportWindow& w) {
  auto& q = query(w);
  try {
    // The wards, "所有病区" sending 0.
    FillWardList(w.db(), q.EcbBQMC, QStringLiteral("所有病区"), QStringLiteral("0"));
    // The insurance centres of the insured fee category.
    const QSignalBlocker quiet(q.EcbYBZX);
    q.EcbYBZX->clear();
    q.EcbYBZX->addItem(QStringLiteral("全部"));
    // The codes run parallel to the box's items, so this first one belongs to "全部". stayConditions
    // takes "-1" as no condition on the category.
    QStringList centres{QStringLiteral("-1")};
    // The fee category is the one stayConditions demands of a stay, so the centres offered are
    // those such a stay can have.
    QSqlQuery c = w.db().select(
        QStringLiteral("select YBMC00, YBLB00 from IC_YBBRLB where YBLB00 <> '0' and FBBH00 = 3"));
    while (c.next()) {
      q.EcbYBZX->addItem(c.value(0).toString().trimmed());
      centres << c.value(1).toString().trimmed();
    }
    c.finish();
    // Set only after the loop, when there is one code for each item; an item added without its
    // code would shift the later ones.
    q.EcbYBZX->setValues(centres);
    q.EcbYBZX->setCurrentIndex(0);
    w.db().rollback();
  } catch (const DbError& e) {
    w.db().rollback();
    ShowDbError(w.spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
  // The ward is the first input of the Enter chain, and it gets the focus even when the lists
  // could not be read.
  q.EcbBQMC->setFocus();
}

// Describes a window whose rows are computed in code instead of by a composed select. The self
// pointer is only captured here, because the derived object is not yet constructed.
StatisticsSpec chargeQuerySpec(TfrmZYSF_ZYYBBRFYCX* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院医保病人费用查询"));
  s.period = PeriodDefault::D4;
  s.close = CloseVariant::C2;
  s.special = SpecialPrint::None;
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.resultLabel = QStringLiteral("查询结果列表:");
  s.report.periodLabel = QStringLiteral("查询时间：");
  s.report.addControls = addControls;
  s.report.fillControls = fillLists;
  // A filter from the previous result would otherwise hide rows of the new one, and the print
  // would lack them too.
  s.report.beforeRun = [](TfrmReportWindow& w) {
    w.DbGridEhFilter1->ClearFilter();
    return true;
  };
  // Query is called at the time of the run, so the current inputs count.
  s.report.computeRows = [self](const TfrmReportWindow&, Database& db) { return InsuredChargeShares(db, self->Query()); };
  s.report.print = [self](TfrmReportWindow&) { self->BtnFR3Click(); };
  s.report.rowButtons.push_back(
      {QStringLiteral("过滤(&F)"), QStringLiteral("BtnFilter"), [](TfrmReportWindow& w) { w.DbGridEhFilter1->ShowFilterDialog(); }});
  using rf::ListedColumn;
  // The long share titles on two lines.
  s.columns = {
      ListedColumn{"BQMC00", "病区名称", 129, GridFooter::StaticText, "合计："},
      ListedColumn{"XM0000", "病人姓名", 90},
      ListedColumn{"ZYH000", "住院号", 73, GridFooter::Count},
      ListedColumn{"YBZXMC", "医保中心名称", 100},
      ListedColumn{"FYZJE0", "已记帐总费用", 75, GridFooter::Sum},
      ListedColumn{"YPZJE0", "药品总费用", 75, GridFooter::Sum},
      ListedColumn{"ZFBL00", "当前自费|占总费用比例", 107, GridFooter::None, "", Qt::AlignRight | Qt::AlignVCenter},
      ListedColumn{"YPZFBL", "药品自费|占药品费用比例", 96, GridFooter::None, "", Qt::AlignRight | Qt::AlignVCenter},
      ListedColumn{"YBBL00", "当前医保费用|占总费用比例", 95, GridFooter::None, "", Qt::AlignRight | Qt::AlignVCenter},
      ListedColumn{"YPYBBL", "药品医保费用|占药品费用比例", 99, GridFooter::None, "", Qt::AlignRight | Qt::AlignVCenter},
      ListedColumn{"YPFYBL", "药品占|总费用比例", 94, GridFooter::None, "", Qt::AlignRight | Qt::AlignVCenter},
  };
  // Only these two columns hold amounts that can be summed. The shares arrive as finished text
  // such as "45.45%", and a sum of percentages would mean nothing, so they have no footer.
  s.moneyColumns = {QStringLiteral("FYZJE0"), QStringLiteral("YPZJE0")};
  s.moneyFormat = QStringLiteral("0.00");
  return s;
}

// Day and time have fixed widths, so the two joined together, as in "2024013112:00:00", sort as
// text in order of time. stayConditions relies on this; another format here would break its
// comparison.
QString day(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); }
QString time(const QTimeEdit* t) { return t->time().toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

TfrmZYSF_ZYYBBRFYCX::TfrmZYSF_ZYYBBRFYCX(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db, chargeQuerySpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYYBBRFYCX"));
  // The controls exist by now because the base constructor has run addControls. Query, fillLists
  // and the event filter use these pointers without a null check.
  EcbBQMC = rf::Control<TExpandComboBox>(*this, "EcbBQMC");
  EcbYBZX = rf::Control<TExpandComboBox>(*this, "EcbYBZX");
  edZYH = rf::Control<QLineEdit>(*this, "edZYH");
  RBquanbu = rf::Control<QRadioButton>(*this, "RBquanbu");
  RByibao = rf::Control<QRadioButton>(*this, "RByibao");
  RBNH = rf::Control<QRadioButton>(*this, "RBNH");
  BtnQuery->setText(QStringLiteral("查询(&U)"));
  // From here on the print button is found by this name, no longer by the one the base gave it.
  BtnPrint->setObjectName(QStringLiteral("BtnFR3"));
  // These are second names for the base's own inputs, not new widgets, so a period set by the base
  // is seen here at once.
  DtpKSRQ = edFromDate;
  DtpKSSJ = edFromTime;
  DtpJZRQ = edToDate;
  DtpJZSJ = edToTime;
  DtpKSRQ->setObjectName(QStringLiteral("DtpKSRQ"));
  DtpKSSJ->setObjectName(QStringLiteral("DtpKSSJ"));
  DtpJZRQ->setObjectName(QStringLiteral("DtpJZRQ"));
  DtpJZSJ->setObjectName(QStringLiteral("DtpJZSJ"));
  // The start only reaches the print.
  for (QWidget* x : std::initializer_list<QWidget*>{DtpKSRQ, DtpKSSJ, rf::Control<QLabel>(*this, "lblUntil")}) x->hide();
  // Enter moves on through the inputs; in the centre list it runs the query.
  for (QWidget* x : std::initializer_list<QWidget*>{EcbBQMC, DtpJZRQ, DtpJZSJ, edZYH, EcbYBZX}) x->installEventFilter(this);
}

// Translates the inputs into the values stayConditions understands, with its own markers for "no
// condition".
InsuredShareQuery TfrmZYSF_ZYYBBRFYCX::Query() const {
  InsuredShareQuery q;
  q.endDay = day(DtpJZRQ);
  q.endTime = time(DtpJZSJ);
  // "所有病区" carries "0", and text that is no number also converts to 0; both mean every ward.
  q.ward = EcbBQMC->currentValue().toLongLong();
  q.category = EcbYBZX->currentValue();
  // With neither of the two buttons on, "全部" is chosen and the scheme is not tested.
  q.scheme = RByibao->isChecked() ? InsuredScheme::Ordinary : RBNH->isChecked() ? InsuredScheme::Rural : InsuredScheme::All;
  // A blank number becomes "0", meaning every stay; AskedRow prints that "0" too.
  q.stayNumber = edZYH->text().trimmed().isEmpty() ? QStringLiteral("0") : edZYH->text().trimmed();
  return q;
}

bool TfrmZYSF_ZYYBBRFYCX::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main key as Return and the keypad key as Enter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The order of the array is the order of movement: Enter in edZYH, at index 3, moves to
      // EcbYBZX at index 4. The loop stops before the last entry, which has no successor and runs
      // the query instead.
      const QWidget* chain[] = {EcbBQMC, DtpJZRQ, DtpJZSJ, edZYH, EcbYBZX};
      for (size_t i = 0; i + 1 < std::size(chain); ++i)
        if (watched == chain[i]) {
          const_cast<QWidget*>(chain[i + 1])->setFocus();
          // Returning true consumes the key, so the input itself does not act on it as well.
          return true;
        }
      if (watched == EcbYBZX) {
        BtnQueryClick();
        return true;
      }
    }
  }
  return TfrmStatisticsWindow::eventFilter(watched, event);
}

printing::DataSet TfrmZYSF_ZYYBBRFYCX::AskedRow(Database& db) const {
  // The print carries the server's clock, not the workstation's.
  const QDateTime now = db.serverNow();
  printing::DataSet row;
  row.columns = {QStringLiteral("BQMC00"), QStringLiteral("YBZXMC"), QStringLiteral("ZYH000"), QStringLiteral("KSSJ00"),
                 QStringLiteral("JZSJ00"), QStringLiteral("CXR000"), QStringLiteral("DYRQ00"), QStringLiteral("DYSJ00")};
  // The values are matched to the columns by position, so both lists must be changed together.
  row.rows.push_back({EcbBQMC->currentText().trimmed(), EcbYBZX->currentText().trimmed(), Query().stayNumber,
                      day(DtpKSRQ) + QLatin1Char(' ') + time(DtpKSSJ), day(DtpJZRQ) + QLatin1Char(' ') + time(DtpJZSJ),
                      Session().OperatorName, now.toString(QStringLiteral("yyyy.MM.dd")),
                      now.toString(QStringLiteral("HH:mm:ss"))});
  return row;
}

void TfrmZYSF_ZYYBBRFYCX::BtnFR3Click() {
  const QString layout = printing::TemplateLayoutName(kTemplate);
  // Checked before anything is loaded or read, so a missing template gets its own message and no
  // transaction is opened.
  if (!QFileInfo::exists(printing::LayoutFilePath(layout))) {
    ShowMessageBox(QStringLiteral("医保病人费用查询.fr3模板文件不存在，请和管理员联系！"), BoxPlain);
    return;
  }
  try {
    printing::LayoutForm form(layout);
    form.ClearValues();
    // A layout without pages would make front() undefined, hence the fixed name as a fallback.
    const QString page = form.layout().pages.empty() ? QStringLiteral("Page1") : form.layout().pages.front().name;
    // The rows as the grid shows them (its filter too).
    printing::DataSet rows;
    const GridRowSet& all = Result->rows();
    for (int f = 0; f < all.fieldCount(); ++f) rows.columns << all.field(f).name;
    for (int r = 0; r < Result->shownRowCount(); ++r) {
      // Shown positions differ from stored ones under a filter: if only stored rows 2 and 5 are
      // shown, r = 0 gives 2 and r = 1 gives 5.
      const int source = Result->sourceRow(r);
      QVariantList values;
      for (int f = 0; f < all.fieldCount(); ++f) values << all.text(source, f);
      rows.rows.push_back(values);
    }
    form.SetData(page, std::move(rows));
    form.SetSubData(page, QStringLiteral("frxDBDataset2"), AskedRow(db()));
    // AskedRow has read the server's time; its transaction ends before the preview opens, so it is
    // not held while the user looks at the pages.
    db().rollback();
    form.Preview(page, printing::BillPreviewRequest{});
  } catch (const printing::LayoutError&) {
    db().rollback();
    ShowMessageBox(QStringLiteral("打印错误，请联系管理员!"), BoxPlain);
  } catch (const DbError&) {
    db().rollback();
    ShowMessageBox(QStringLiteral("打印错误，请联系管理员!"), BoxPlain);
  }
}

}  // namespace his::statistics
