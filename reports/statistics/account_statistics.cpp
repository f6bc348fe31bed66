/*
 * Builds the account window by filling a StatisticsSpec with callbacks, titles and columns, and
 * then wiring signals on the finished window. addControls creates the inputs under object names,
 * and the other functions find them again by those names through Control, so a renamed input must
 * be renamed everywhere. For a query, compose turns the inputs into SQL text and binds, and
 * AccountRowColours picks the colours of a row. Session().BedNoPrefix is shared state: compose
 * clears it and calls LoadBedNoPrefix for a chosen ward before bedText reads it.
 */
#include "reports/statistics/account_statistics.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/widgets/column_chooser.h"
#include "core/db/money.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/patient_detail_link.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

// Each of these texts is both the first entry of its combo box and the marker compose compares
// with to leave the condition out, so the two uses must stay the same string.
const QString kAllWards = QStringLiteral("所有病区");
const QString kAllDepartments = QStringLiteral("所有科室");

QRadioButton* radio(const TfrmReportWindow& w, const char* name) { return Control<QRadioButton>(w, name); }
QComboBox* box(const TfrmReportWindow& w, const char* name) { return Control<QComboBox>(w, name); }
QLineEdit* edit(const TfrmReportWindow& w, const char* name) { return Control<QLineEdit>(w, name); }
bool inHospital(const TfrmReportWindow& w) { return radio(w, "ckZYBR")->isChecked(); }

// The in-hospital button is tested first, so ckSZLY only decides between the two kinds of
// discharge.
QString groupTitle(const TfrmReportWindow& w) {
  if (inHospital(w)) return QStringLiteral("(在院)");
  return radio(w, "ckSZLY")->isChecked() ? QStringLiteral("(擅自出院)") : QStringLiteral("(正常出院)");
}

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  // Radio buttons of one parent exclude each other in Qt. As all of these share g, the separate
  // button groups are what keeps a choice of ward or department from unchecking the patient group.
  auto* groups = new QButtonGroup(g);
  auto* groupRow = new QHBoxLayout;
  for (auto [name, caption] : {std::pair{"ckZYBR", "在院病人"}, {"RadioButton2", "出院病人"}, {"ckSZLY", "擅自离院病人"}}) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), g);
    r->setObjectName(QString::fromLatin1(name));
    groups->addButton(r);
    groupRow->addWidget(r);
  }
  // One button of each set is checked from the start, because compose and groupTitle read a button
  // that is off as the choice of another one.
  radio(w, "ckZYBR")->setChecked(true);
  layout->addLayout(groupRow);
  auto* places = new QButtonGroup(g);
  auto* placeRow = new QHBoxLayout;
  for (auto [name, caption, boxName] : {std::tuple{"RB_BQ", "所在病区", "edZXBQ"}, {"RB_KS", "所在科室", "edZXKS"}}) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), g);
    r->setObjectName(QString::fromLatin1(name));
    places->addButton(r);
    placeRow->addWidget(r);
    auto* b = new QComboBox(g);
    b->setObjectName(QString::fromLatin1(boxName));
    b->setMaxVisibleItems(15);
    b->setMinimumWidth(120);
    placeRow->addWidget(b);
  }
  radio(w, "RB_BQ")->setChecked(true);
  layout->addLayout(placeRow);
  auto* row = new QHBoxLayout;
  const auto labelled = [&](const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, g);
    label->setBuddy(input);
    row->addWidget(label);
    row->addWidget(input);
  };
  auto* bed = new QLineEdit(g);
  bed->setObjectName(QStringLiteral("EdtCH"));
  labelled(QStringLiteral("床号"), bed);
  auto* number = new QLineEdit(g);
  number->setObjectName(QStringLiteral("edZYH000"));
  labelled(QStringLiteral("住院号"), number);
  auto* disease = new QComboBox(g);
  disease->setObjectName(QStringLiteral("CBDBZDJ"));
  disease->addItems({QStringLiteral("全部"), QStringLiteral("已登记"), QStringLiteral("未登记")});
  labelled(QStringLiteral("单病种登记"), disease);
  layout->addLayout(row);
}

// Puts the "all" entry first in both boxes, so that index 0 stands for no condition. The RB_BQ
// handler in NewAccountStatistics relies on this when it resets a box to index 0.
void fillControls(TfrmReportWindow& w) {
  Database& db = w.db();
  const auto fill = [&](QComboBox* b, const QString& first, const QString& sql, bool trimmed) {
    // Clearing and adding items moves the current index. Once the handlers are connected that
    // would start a query for each refill, so the box is silent until the lambda returns.
    const QSignalBlocker quiet(b);
    b->clear();
    b->addItem(first);
    QSqlQuery q = db.select(sql);
    while (q.next()) b->addItem(trimmed ? q.value(0).toString().trimmed() : q.value(0).toString());
    q.finish();
    b->setCurrentIndex(0);
  };
  // Ward names are stored in the box as read and department names trimmed. compose binds the box's
  // text as it stands, so the form loaded here is the form compared with DQBQMC or DQKSMC.
  fill(box(w, "edZXBQ"), kAllWards, QStringLiteral("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' order by BH0000"), false);
  fill(box(w, "edZXKS"), kAllDepartments,
       QStringLiteral("select BMMC00 from BM_BMBM00 where BMXZ00 in ('0', '1', '5') order by BH0000"), true);
  // Only selects ran, so the rollback gives up no changes; it just ends the read.
  db.rollback();
  // Checking a button that is already checked emits no toggled signal, so the enabled states are
  // set by hand in the next two lines instead of being left to the handler.
  radio(w, "RB_BQ")->setChecked(true);
  box(w, "edZXKS")->setEnabled(false);
  box(w, "edZXBQ")->setEnabled(true);
}

// Joins the prefix and the typed bed: a prefix "A" and an input " 12 " give "A12". The prefix must
// already be the one of the chosen ward, so this is called only after compose has dealt with it.
QString bedText(const TfrmReportWindow& w) {
  return PadRight((Session().BedNoPrefix + edit(w, "EdtCH")->text().trimmed()).trimmed(), 10).trimmed();
}

// Both base selects end in a where clause, so each later condition can start with " and "
// whichever others are present. Values chosen or typed in the window go into binds, not into the
// text.
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // Cleared first, since a prefix left from an earlier ward would otherwise be put before a bed
  // number looked up over all wards.
  Session().BedNoPrefix.clear();
  const QString ward = box(w, "edZXBQ")->currentText().trimmed();
  if (!ward.isEmpty() && ward != kAllWards) LoadBedNoPrefix(ward, QString());
  if (inHospital(w)) {
    // WJZJE0 is worked out in the select: with WJSJE0 at 500 and JZJE00 at 200 the row shows 300.
    // No date condition applies to this branch, so the period inputs have no effect on patients in
    // hospital.
    sql = QStringLiteral("select a.*, (WJSJE0 - JZJE00) WJZJE0 from VW_ZY_ZHXXTJ a where 1 = 1");
  } else {
    // The whole last day: before the day after it.
    sql = QStringLiteral("select * from VW_ZY_CYBRZH where 1 = 1 and CYRQ00 >= :lvFrom and CYRQ00 < :lvTo");
    // Days are compared as yyyyMMdd texts, which sort in calendar order. A last day on the 31st
    // binds the 1st of the next month as :lvTo, and the strict "<" leaves that day out.
    binds.push_back({QStringLiteral(":lvFrom"), w.edFromDate->date().toString(QStringLiteral("yyyyMMdd"))});
    binds.push_back({QStringLiteral(":lvTo"), w.edToDate->date().addDays(1).toString(QStringLiteral("yyyyMMdd"))});
    // The two discharge groups do not overlap: state '5' belongs to one, other states to the
    // other. A row with a null BRZT00 fails both comparisons and shows in neither.
    sql += radio(w, "ckSZLY")->isChecked() ? QStringLiteral(" and BRZT00 = '5'") : QStringLiteral(" and BRZT00 <> '5'");
  }
  // The bed counts only while RB_BQ is checked. It also works with all wards chosen; the prefix is
  // then empty and the typed bed is compared alone.
  if (radio(w, "RB_BQ")->isChecked()) {
    if (box(w, "edZXBQ")->currentText() != kAllWards) {
      sql += QStringLiteral(" and DQBQMC = :lvWard");
      binds.push_back({QStringLiteral(":lvWard"), box(w, "edZXBQ")->currentText()});
    }
    if (!edit(w, "EdtCH")->text().trimmed().isEmpty()) {
      sql += QStringLiteral(" and RYCWH0 = :lvBed");
      binds.push_back({QStringLiteral(":lvBed"), bedText(w)});
    }
  } else if (box(w, "edZXKS")->currentText() != kAllDepartments) {
    sql += QStringLiteral(" and DQKSMC = :lvDepartment");
    binds.push_back({QStringLiteral(":lvDepartment"), box(w, "edZXKS")->currentText()});
  }
  // The captions of the combo box are themselves the values compared with DBZDJ0, so rewording an
  // entry in addControls changes the query.
  if (box(w, "CBDBZDJ")->currentText() != QStringLiteral("全部")) {
    sql += QStringLiteral(" and DBZDJ0 = :lvDisease");
    binds.push_back({QStringLiteral(":lvDisease"), box(w, "CBDBZDJ")->currentText()});
  }
  if (!edit(w, "edZYH000")->text().trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 = :lvNumber");
    binds.push_back({QStringLiteral(":lvNumber"), edit(w, "edZYH000")->text()});
  }
  sql += inHospital(w) ? QStringLiteral(" order by DQBQMC, RYCWH0") : QStringLiteral(" order by DQBQMC, CYRQ00, ZYH000");
}

// A colour the row names: a Qt or web name, "#rrggbb", or a number in the
// blue-green-red order ("$00FFFF" or decimal).
std::optional<QColor> namedColour(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Names are tried before numbers. A plain "255" is no colour name, so it falls through to the
  // number below.
  if (QColor::isValidColorName(t)) return QColor::fromString(t);
  bool number = false;
  const qint64 bgr = t.startsWith('$') ? t.mid(1).toLongLong(&number, 16) : t.toLongLong(&number);
  // Three bytes at most: a text that is no number, a negative one or one above 0xFFFFFF yields no
  // colour.
  if (!number || bgr < 0 || bgr > 0xFFFFFF) return std::nullopt;
  // The lowest byte is red. "$00FFFF" splits into red 255, green 255 and blue 0, which is yellow;
  // decimal 255 is pure red.
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

report_framework::RowColours AccountRowColours(const GridModel& m, int row) {
  report_framework::RowColours out;
  // A field without a column reads as empty, so a grid lacking one of these fields loses that
  // colour rule and nothing else.
  const auto text = [&](const char* field) {
    const int c = m.columnOfField(QString::fromLatin1(field));
    return c < 0 ? QString() : m.editText(row, c).trimmed();
  };
  // A balance that does not parse falls back to Money(), which is not below itself, so it is not
  // painted; neither is a balance of exactly zero.
  if (Money::parse(text("ZYE000")).value_or(Money()) < Money()) out.text = kRowRed;
  const QString own = text("COLOR0");
  // The branch depends on COLOR0 holding text, not on that text being a valid colour, so an
  // unreadable one also keeps the aqua away. Without it, a YBZYH0 other than blank or "0" gives
  // aqua.
  if (!own.isEmpty()) {
    out.background = namedColour(own);
  } else if (!text("YBZYH0").isEmpty() && text("YBZYH0") != QLatin1String("0")) {
    out.background = kRowAqua;
  }
  return out;
}

// The spec must be complete before it is moved into the window; signals can be wired only
// afterwards, because the inputs do not exist until the window has been built.
TfrmStatisticsWindow* NewAccountStatistics(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院病人分户统计"));
  s.period = PeriodDefault::D1;
  s.close = CloseVariant::C3;
  s.list = ListPrint::L2;
  s.special = SpecialPrint::S1;
  s.report.periodLabel = QStringLiteral("起:");
  s.report.printCaption = QStringLiteral("打印列表");
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.showCaption = QStringLiteral("显示设置");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.compose = compose;
  s.report.doubleClick = [](TfrmReportWindow&) {};
  for (const char* f : {"YJZJE0", "WJSJE0", "WJZJE0", "SRFYZE", "ZYE000", "YKZYE0", "BJJE00", "TYJE00", "YXQFJE", "JZJE00"})
    s.report.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  s.moneyColumns = {QStringLiteral("YJZJE0"), QStringLiteral("WJSJE0"), QStringLiteral("WJZJE0"), QStringLiteral("SRFYZE"),
                    QStringLiteral("ZYE000"), QStringLiteral("YKZYE0"), QStringLiteral("BJJE00"), QStringLiteral("TYJE00"),
                    QStringLiteral("YXQFJE")};
  // A footer label sits in a column to the left of its figure: "记录数:" under the ward for the count
  // under ZYH000, and "合计:" under the name for the sums that begin at YJZJE0. The three limits
  // BJJE00, TYJE00 and YXQFJE carry no sum.
  s.columns = {{"DQBQMC", "病区名称", 76, GridFooter::StaticText, "记录数:"},
               {"DQKSMC", "科室名称", 75},
               {"RYRQ00", "入院日期", 67},
               {"ZYH000", "住院号", 54, GridFooter::Count},
               {"RYCWH0", "床位号", 49},
               {"BRXM00", "姓名", 57, GridFooter::StaticText, "合计:"},
               {"DBZMC0", "单病种名称", 82},
               {"YJZJE0", "预交总金额", 83, GridFooter::Sum},
               {"WJSJE0", "费用总额", 80, GridFooter::Sum},
               {"WJZJE0", "未结算费用", 75, GridFooter::Sum},
               {"SRFYZE", "上日费用", 85, GridFooter::Sum},
               {"ZYE000", "总余额", 84, GridFooter::Sum},
               {"YKZYE0", "预扣余额", 77, GridFooter::Sum},
               {"BJJE00", "报警金额", 59},
               {"TYJE00", "停用金额", 58},
               {"YXQFJE", "允许欠费", 58},
               {"CYRQ00", "出院日期", 64},
               {"YBLBMC", "医保名称", 80}};
  s.listTitle = [](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName.trimmed() + groupTitle(w) + QStringLiteral("病人分户统计表");
  };
  // This copies the function set just above, so it has to come after listTitle is assigned.
  s.specialTitle = s.listTitle;
  s.specialTitleWhole = true;
  // The special print is dated the day it is printed.
  s.periodLine = [](const TfrmStatisticsWindow&) {
    return QStringLiteral("统计时间:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  };
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    // The ward is named in every case, the department only when one is chosen. By department the
    // ward box stands at its first entry, so the label reads "病区:所有病区,科室:" and the department.
    QString place = QStringLiteral("病区:") + box(w, "edZXBQ")->currentText();
    if (box(w, "edZXKS")->currentText() != kAllDepartments) place += QStringLiteral(",科室:") + box(w, "edZXKS")->currentText();
    f.lblYY = place;
  };
  auto* w = new TfrmStatisticsWindow(db, std::move(s));
  w->setObjectName(QStringLiteral("frmZYSF_ZYBR00_ZHXXTJ"));
  w->BtnQuery->setText(QStringLiteral("统计"));
  w->BtnExit->setText(QStringLiteral("退出"));
  report_framework::ColourRows(*w, AccountRowColours);
  // The visibility test keeps index changes made before the window is shown from running queries.
  const auto reload = [w] {
    if (w->isVisible()) w->BtnQueryClick();
  };
  QObject::connect(box(*w, "edZXKS"), &QComboBox::currentIndexChanged, w, reload);
  // The old number is cleared before the reload, so the query for the new ward does not carry it:
  // the stay number for patients in hospital, the bed number for the discharged.
  QObject::connect(box(*w, "edZXBQ"), &QComboBox::currentIndexChanged, w, [w, reload] {
    (inHospital(*w) ? edit(*w, "edZYH000") : edit(*w, "EdtCH"))->clear();
    reload();
  });
  QObject::connect(edit(*w, "edZYH000"), &QLineEdit::returnPressed, w, reload);
  // One connection serves both buttons, since choosing RB_KS also toggles RB_BQ, with wards false.
  // The box of the other kind goes back to "all" and is disabled.
  QObject::connect(radio(*w, "RB_BQ"), &QRadioButton::toggled, w, [w](bool wards) {
    QComboBox* off = box(*w, wards ? "edZXKS" : "edZXBQ");
    {
      // Without the block, resetting the box would start a query through its own index handler.
      // The user gets a new result only on choosing a place or pressing the button.
      const QSignalBlocker quiet(off);
      off->setCurrentIndex(0);
    }
    off->setEnabled(false);
    box(*w, wards ? "edZXBQ" : "edZXKS")->setEnabled(true);
  });
  for (const char* name : {"RadioButton2", "ckSZLY"})
    QObject::connect(radio(*w, name), &QRadioButton::clicked, w, [w] { edit(*w, "EdtCH")->clear(); });
  // The column chooser says what went wrong instead of passing it over.
  QObject::disconnect(w->btnShow, &QPushButton::clicked, w, nullptr);
  // The disconnect above drops the connections from this signal to w, whatever their slot. It must
  // stay before this connect, or it would remove the new handler as well.
  QObject::connect(w->btnShow, &QPushButton::clicked, w, [w] {
    try {
      // The agent is created before its options are shown. Exceptions are caught inside the
      // handler because Qt does not support letting them pass through a signal call.
      w->DBgridEhAgent1->AgentCreate();
      w->DBgridEhAgent1->ShowOptions();
    } catch (const std::exception& e) {
      ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
  });
  auto* detail = new QAction(QStringLiteral("显示病人详细信息..."), w->DBGridEh1);
  detail->setObjectName(QStringLiteral("pmenu_show"));
  w->DBGridEh1->addAction(detail);
  // With this policy Qt builds the context menu from the grid's own actions, so adding the action
  // to the grid is enough to offer it.
  w->DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
  QObject::connect(detail, &QAction::triggered, w, [w] {
    // With no row shown there is no current stay to take the keys from.
    if (w->Result->shownRowCount() == 0) return;
    ShowPatientDetail(w, w->db(), w->CurrentValue(QStringLiteral("BRID00")).toLongLong(),
                      w->CurrentValue(QStringLiteral("ZYID00")).toLongLong(), w->CurrentValue(QStringLiteral("MRN000")));
  });
  return w;
}

}  // namespace his::statistics
