/*
 * Builds the three windows that show inpatient department income by item, all from one set of
 * helpers that branch on the window's kind. DepartmentSettlementSpec assembles a spec of texts,
 * procedure names and callbacks, and the window it is given to calls back into the helpers here.
 * The kind travels as the window property "incomeWindow", which has to be stored before any helper
 * asks for it. A run is prepared by beforeRun, which stores the texts for the prints as further
 * properties, by prepareRun, which picks the select and the column titles, and by inputs, which
 * reads the controls for the procedure. The amounts come back as a batch in BM_YYSFTJ;
 * adjustColumns then captions and hides its columns, and the print callbacks choose between the
 * split sheets and a grid print.
 */
#include "reports/income/department_settlement_report.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <cmath>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/split_edits.h"

namespace his::income {

using report_framework::Control;
using report_framework::ItemColumns;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

using Kind = DepartmentIncomeWindow;

// The property is written by the addControls callback of the spec. Before that it is unset, toInt
// gives 0, and the window would pass for the Department kind, so nothing may ask for the kind
// earlier.
Kind kindOf(const TfrmReportWindow& w) { return Kind(w.property("incomeWindow").toInt()); }

// Hands out the addresses of the three global parameters, not copies, so a reader going through
// them sees their present values. Each call builds a new small struct over the same parameters.
SplitSession splitSession() { return {&Params().ParamEJBBSFCF, &Params().ParamEJBBCFLS, &Params().ParamEJBBCFHS}; }

QString itemColumns() {
  // The prefix "B." ties each item column to the batch table, which the selects below join under
  // that alias to a name table with the alias A.
  const QStringList columns = ItemColumns(QStringLiteral("B."), 98);
  return columns.join(QStringLiteral(", "));
}

// The level of the item columns: the department window's "0", "1", "2",
// the special window's "1", "2", the ward window's "0", "1", "2".
QString levelOf(const TfrmReportWindow& w) {
  // The Department window takes its level from the framework's item kind box. The other two get
  // their own box edJBMC00 in addControls, which the Department window does not have, so the kind
  // must be tested before that control is looked up.
  if (kindOf(w) == Kind::Department) return w.itemKind();
  return Control<TExpandComboBox>(w, "edJBMC00")->currentValue();
}
QString levelText(const TfrmReportWindow& w) {
  return kindOf(w) == Kind::Department ? w.ExpandComboBox1->currentText() : Control<TExpandComboBox>(w, "edJBMC00")->currentText();
}
bool byCharge(const TfrmReportWindow& w) {
  // The ward window adds no such button, which is what the null test is for: it then counts as
  // settlement time, and beforeRun stores the word "结算" for it.
  const auto* b = Control<QRadioButton>(w, "ckJZSJ");
  return b && b->isChecked();
}
// The department window's grouping: 0 ordering, 1 executing, 2 the doctor's
// department, 3 doctor group.
int grouping(const TfrmReportWindow& w) {
  // The position in the list is the result, so the order of the names is a contract: inputs sends
  // the number as as_KDZX00 and select treats 3 as doctor groups. With rb_ysz checked, i has been
  // raised three times and 3 is returned. These buttons exist in the Department window alone, so
  // callers test the kind first.
  int i = 0;
  for (const char* name : {"RB_kdks", "RB_zxks", "rb_ysks", "rb_ysz"}) {
    if (Control<QRadioButton>(w, name)->isChecked()) return i;
    ++i;
  }
  return 0;
}

// The period line of the prints: "统计时间:" and the two instants.
QString periodText(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The texts of the last run.
QString title(const TfrmReportWindow& w) {
  // The word, the level text, the suffix and the ward are read from the properties beforeRun
  // stored, not from the controls. A title printed after somebody has changed a box therefore
  // still describes the rows in the grid.
  switch (kindOf(w)) {
    case Kind::Department:
      return Session().HospitalShortName + QStringLiteral("住院科室核算项目") + w.property("word").toString() + QStringLiteral("收入报表(") +
             w.property("levelText").toString() + QLatin1Char(')') + w.property("suffix").toString();
    case Kind::Special:
      return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName) +
             QStringLiteral("住院科室核算项目") + w.property("word").toString() + QStringLiteral("收入报表(") +
             w.property("levelText").toString() + QLatin1Char(')');
    case Kind::Ward: {
      // beforeRun leaves this text empty when the blank first ward is chosen, and the title then
      // drops the parentheses instead of printing an empty pair.
      const QString ward = w.property("wardText").toString();
      return Session().HospitalShortName +
             (ward.isEmpty() ? QStringLiteral("住院病区科室结算收入报表") : QStringLiteral("住院病区(") + ward + QStringLiteral(")结算收入报表"));
    }
  }
  return QString();
}
QString subtitle(const TfrmReportWindow& w) {
  // The ward window's title does not name the level, so its period line carries it in parentheses.
  return kindOf(w) == Kind::Ward ? periodText(w) + QStringLiteral("  (") + w.property("levelText").toString() + QLatin1Char(')')
                                 : periodText(w);
}
QString gridFooter(const TfrmReportWindow& w) {
  return (kindOf(w) == Kind::Ward ? QStringLiteral("分管院长：    科长：    制单：       出纳：       会计：        复核：       制表时间:")
                                  : QStringLiteral("制单：       出纳：       会计：        复核：       制表时间:")) +
         today();
}
// Takes the kind and not a window, because the spec asks for this text while it is being built,
// before there is a window to ask.
QString splitFooter(Kind kind) {
  switch (kind) {
    case Kind::Department:
      return QStringLiteral("分管院长:       科主任:       制单：       出纳：       会计：       复核：       制表时间:") + today();
    case Kind::Special:
      return QStringLiteral("制单：       出纳：       会计：        复核：       制表时间:") + today();
    case Kind::Ward:
      return QStringLiteral("分管院长:       科长:       制单：      出纳：       会计：       复核：       制表时间:") + today();
  }
  return QString();
}

void printGrid(TfrmReportWindow& w) {
  printing::PrintGrid(w.DBGridEh1, title(w), subtitle(w), gridFooter(w), QString(), QString(), QString());
}

// The split print where the site splits and the grid is wide enough, else
// the grid printer.
void splitOrGrid(TfrmReportWindow& w) {
  if (splitSession().splits() && w.SplitApplies()) {
    // The special window's typed split values have to be accepted first. If ApplySplitEdits
    // refuses them, nothing is printed at all: the return below keeps the call from falling
    // through to the grid printer.
    if (kindOf(w) != Kind::Special || ApplySplitEdits(w, splitSession())) w.SplitPrint(false);
    return;
  }
  printGrid(w);
}

QString select(const TfrmReportWindow& w) {
  const QString items = itemColumns();
  // Doctor groups are named from ZS_YSZ000 instead of the department table. The row numbered
  // 999999999 is the total: its number is blanked, its name becomes "合计", and sorting by B.BMBH00
  // puts it after every smaller number. A row without a match in the left join is named "其他". The
  // constant '-1' keeps BMXZSX among the columns, as in the department select.
  if (kindOf(w) == Kind::Department && grouping(w) == 3)
    return QStringLiteral("select case when B.BMBH00 = 999999999 then null else A.YSZID0 end as BMBH01,"
                          " case when B.BMBH00 = 999999999 then '合计' else coalesce(A.YSZMC0, '其他') end as BMMC00, '-1' as BMXZSX,"
                          " B.XMHJ00, B.YPHJ00, B.ID0000, B.BMBH00, %1 from BM_YYSFTJ B left join ZS_YSZ000 A on A.YSZID0 = B.BMBH00"
                          " where B.ID0000 = :lvID0000 and B.XMHJ00 <> 0 order by B.BMBH00, A.XSXH00")
        .arg(items);
  // The first sort term puts the total row last whatever its other values are. Departments without
  // a PXXH00 sort as 999999, and those without a BH0000 follow the ones that have it. The
  // condition on XMHJ00 drops rows whose total is 0 or null, even if their single items are not 0
  // and merely cancel out.
  if (kindOf(w) == Kind::Department)
    return QStringLiteral("select case when B.BMBH00 = 999999999 then null else A.BMBH00 end as BMBH01,"
                          " case when B.BMBH00 = 999999999 then '合计' else coalesce(A.BMMC00, '无科室') end as BMMC00,"
                          " coalesce(A.BMXZ00, '-1') as BMXZSX, B.XMHJ00, B.YPHJ00, B.ID0000, B.BMBH00, %1"
                          " from BM_YYSFTJ B left join BM_BMBM00 A on A.BMBH00 = B.BMBH00 where B.ID0000 = :lvID0000 and B.XMHJ00 <> 0"
                          " order by case when B.BMBH00 = 999999999 then 1 else 0 end, coalesce(A.PXXH00, 999999),"
                          " case when A.BH0000 is null then 1 else 0 end, A.BH0000, BMXZSX desc")
        .arg(items);
  // The special and the ward windows keep rows of no amount.
  const QString name = kindOf(w) == Kind::Special ? QStringLiteral("B.BZSM01") : QStringLiteral("coalesce(A.BMMC00, '无科室')");
  // Here the batch number is delivered as BHPX00, which serves the sort and is hidden by
  // adjustColumns. Both placeholders are filled by a single arg call: the row name, which differs
  // between the special and the ward window, and the item columns.
  return QStringLiteral("select case when B.BMBH00 = 999999999 then '合计' else %1 end as BMMC00, coalesce(A.BMXZ00, '-1') as BMXZSX,"
                        " B.XMHJ00, B.YPHJ00, %2, B.BMBH00 as BHPX00, B.ID0000 from BM_YYSFTJ B"
                        " left join BM_BMBM00 A on A.BMBH00 = B.BMBH00 where B.ID0000 = :lvID0000"
                        " order by case when B.BMBH00 = 999999999 then 1 else 0 end, coalesce(A.PXXH00, 999999), case when A.BH0000 is null then 1 else 0 end, A.BH0000,"
                        " B.SFXM400, BMXZSX desc, BHPX00 desc")
      .arg(name, items);
}

// Captions and what is shown: the windows' own columns, the arrears, the
// materials; the item columns no row carries hidden.
void adjustColumns(const TfrmReportWindow& w, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
  const Kind kind = kindOf(w);
  // Only a stored "Y" hides the arrears; a missing parameter reads as "N" and leaves them visible.
  // The other two windows do not ask for this parameter.
  const bool arrearsHidden =
      kind == Kind::Department && StoreParam(QStringLiteral("ZY_ZYKSJSBBSFXXQF"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
  // Of the special window (unless the site shows them) and the ward window,
  // a column whose amounts all round to zero is hidden.
  const bool hideZeros = kind == Kind::Ward ||
                         (kind == Kind::Special &&
                          StoreParam(QStringLiteral("ZY_KSHSXMSRTSTJSFXSWFYXM"), QStringLiteral("N")).trimmed() == QLatin1String("N"));
  // Collects the item columns whose amounts have to be looked at. SFXM98 is taken even when it is
  // hidden, because the loop below decides its visibility anew from these amounts.
  QStringList items;
  for (const GridColumnSpec& c : columns)
    if (c.field.startsWith(QLatin1String("SFXM"), Qt::CaseInsensitive) && (c.visible || c.field.compare(QLatin1String("SFXM98"), Qt::CaseInsensitive) == 0))
      items << c.field;
  QHash<QString, bool> carried;
  // Without an item column the select list would be empty and the statement invalid, so the query
  // is skipped and the map stays empty. A lookup in it then gives false.
  if (!items.isEmpty()) {
    QStringList sums;
    // The largest absolute amount is used, not a sum, so that opposite amounts do not cancel: a
    // column holding 5.00 and -5.00 sums to 0, but its largest absolute value is 5.00 and it
    // counts as carried.
    for (const QString& f : items) sums << QStringLiteral("max(abs(coalesce(%1, 0)))").arg(f);
    QSqlQuery q = db.select(QStringLiteral("select %1 from BM_YYSFTJ where ID0000 = :id").arg(sums.join(QStringLiteral(", "))),
                            {{QStringLiteral(":id"), batch}});
    // An amount counts from a rounded cent upwards: 0.004 becomes 0.4 and rounds to 0, while 0.006
    // becomes 0.6 and rounds to 1. An empty batch still returns one row of nulls, which read as 0.
    // The keys are upper case because the loop below looks them up by the upper-case field name.
    if (q.next())
      for (int i = 0; i < items.size(); ++i) carried[items[i].toUpper()] = std::round(q.value(i).toDouble() * 100) != 0;
    q.finish();
  }
  for (GridColumnSpec& c : columns) {
    const QString f = c.field.toUpper();
    // Only a column that already has a number format gets the window's own one, so text columns
    // are left alone.
    if (c.displayFormat.size()) c.displayFormat = kind == Kind::Department ? QStringLiteral("#,##0.00") : QStringLiteral("#,###.00");
    if (f == QLatin1String("BMBH01")) {
      c.caption = QStringLiteral("编号");
      c.width = report_framework::CharacterPixels(10);
      // The number column is an identifier, so the amount format that may just have been set is
      // taken off again; otherwise 1234 would be shown as an amount with separator and decimals.
      c.displayFormat.clear();
      c.visible = true;
    } else if (f == QLatin1String("BMMC00")) {
      // For the ward window the caption follows byWard, the choice stored at the run, so it fits
      // the rows fetched even if the button has been changed since.
      c.caption = kind == Kind::Department ? (grouping(w) == 3 ? QStringLiteral("医生组") : QStringLiteral("科  室"))
                  : kind == Kind::Special || w.property("byWard").toBool() ? QStringLiteral("开单病区")
                                                                         : QStringLiteral("开单科室");
      c.width = report_framework::CharacterPixels(kind == Kind::Department ? 20 : 30);
      c.visible = true;
    } else if (f == QLatin1String("XMHJ00")) {
      c.caption = QStringLiteral("合 计");
      c.width = report_framework::CharacterPixels(15);
      c.visible = true;
    } else if (f == QLatin1String("YPHJ00")) {
      c.caption = kind == Kind::Department ? QStringLiteral("欠 费") : QStringLiteral("欠费");
      c.width = report_framework::CharacterPixels(15);
      c.visible = !arrearsHidden;
    } else if (f == QLatin1String("SFXM98")) {
      c.caption = QStringLiteral("卫 材");
      c.width = report_framework::CharacterPixels(15);
      // The Department window shows the materials in every case; the other two show them only when
      // the batch carries an amount.
      c.visible = kind == Kind::Department ? true : carried.value(f);
    } else if (f.startsWith(QLatin1String("SFXM"))) {
      // SFXM98 has been handled by the branch before, which must therefore stay in front of this
      // prefix test. Hiding works one way here: a column that is already invisible is not brought
      // back by its amounts.
      c.width = report_framework::CharacterPixels(15);
      if (hideZeros && c.visible) c.visible = carried.value(f);
    } else if (f == QLatin1String("BMBH00") || f == QLatin1String("ID0000") || f == QLatin1String("BMXZSX") ||
               f == QLatin1String("BHPX00")) {
      // These fields serve sorting, joining and identifying the batch, and are kept out of the
      // grid.
      c.visible = false;
    }
  }
}

void addControls(TfrmReportWindow& w, QBoxLayout* box, Kind kind) {
  // Builds one framed row of radio buttons with its own button group, so that a choice in one
  // frame does not release the choice in another. The object names given here are the ones the
  // other helpers look up through Control.
  const auto radios = [&](const char* title, std::initializer_list<std::pair<const char*, const char*>> items) {
    auto* frame = new QGroupBox(QString::fromUtf8(title), w.GroupBox1);
    auto* row = new QHBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (const auto& [caption, name] : items) {
      auto* b = new QRadioButton(QString::fromUtf8(caption), frame);
      b->setObjectName(QString::fromLatin1(name));
      group->addButton(b);
      row->addWidget(b);
    }
    // The first button of the list is the default. It is found by its name, so the list must not
    // be empty and this line must come after the loop that sets the names.
    Control<QRadioButton>(w, items.begin()->second)->setChecked(true);
    box->addWidget(frame);
  };
  // Items and values are parallel lists: the entry at position i stands for the value at position
  // i. Boxes created with empty lists here get their entries from the database in fillControls.
  const auto combo = [&](const char* label, const char* name, const QStringList& items, const QStringList& values) {
    auto* l = new QLabel(QString::fromUtf8(label), w.GroupBox1);
    auto* c = new TExpandComboBox(w.GroupBox1);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setValues(values);
    l->setBuddy(c);
    box->addWidget(l);
    box->addWidget(c);
    return c;
  };
  switch (kind) {
    case Kind::Department: {
      radios("", {{"结算时间", "ckCYSJ"}, {"记账时间", "ckJZSJ"}});
      auto* items = combo("核算项目", "ExpandComboBox2", {}, {});
      radios("", {{"按开单科室", "RB_kdks"}, {"按执行科室", "RB_zxks"}, {"按医生所属科室", "rb_ysks"}, {"按医生组", "rb_ysz"}});
      combo("统计方式", "edTJFS00", {QStringLiteral("全部"), QStringLiteral("正常住院病人"), QStringLiteral("临时住院病人")},
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
      // Another level: the accounting items again from the first, shown
      // only for the accounting levels.
      QObject::connect(w.ExpandComboBox1, &QComboBox::currentIndexChanged, &w, [&w, items] {
        // Going back to the first entry, which is blank and carries "00", means that a box hidden
        // at level "0" leaves no earlier item in force, and beforeRun finds no text to put into
        // the title's suffix.
        items->setCurrentIndex(0);
        items->setVisible(w.itemKind() != QLatin1String("0"));
      });
      break;
    }
    case Kind::Special: {
      combo("核算级别：", "edJBMC00", {QStringLiteral("一级核算"), QStringLiteral("二级核算")}, {QStringLiteral("1"), QStringLiteral("2")});
      radios("", {{"结算时间", "ckCYSJ"}, {"记账时间", "ckJZSJ"}});
      auto* groups = new QCheckBox(QStringLiteral("医生组"), w.GroupBox1);
      groups->setObjectName(QStringLiteral("ChkYSZ"));
      box->addWidget(groups);
      break;
    }
    case Kind::Ward:
      combo("统计类别:", "edJBMC00", {QStringLiteral("发票项目"), QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")},
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
      combo("病  区:", "edBQMC00", {}, {});
      radios("", {{"显示科室", "ckXXKS"}, {"显示病区", "ckXXBQ"}});
      break;
  }
}

void fillControls(TfrmReportWindow& w) {
  const Kind kind = kindOf(w);
  if (kind == Kind::Department) {
    // The first-level accounting items, "all" first.
    auto* items = Control<TExpandComboBox>(w, "ExpandComboBox2");
    // The two lists start with the entry for no restriction and grow together in the loop, so each
    // name keeps its code. The blanks of the first name are trimmed to nothing wherever the text
    // is read.
    QStringList names{QStringLiteral("       ")}, codes{QStringLiteral("00")};
    QSqlQuery q = w.db().select(QStringLiteral("select distinct HSXMMC, YJHSBH from VW_BM_YJHSXM order by YJHSBH"));
    while (q.next()) {
      names << q.value(0).toString().trimmed();
      codes << q.value(1).toString().trimmed();
    }
    q.finish();
    items->clear();
    items->addItems(names);
    items->setValues(codes);
    items->setCurrentIndex(0);
    // The same rule as in the handler connected in addControls. It is applied here too because
    // that handler runs only when the level changes, not for the level the window opens with.
    items->setVisible(w.itemKind() != QLatin1String("0"));
    Control<TExpandComboBox>(w, "edTJFS00")->setCurrentIndex(0);
    // The special print only where the site splits.
    w.BtnTSDY->setVisible(splitSession().splits());
  }
  if (kind == Kind::Special) ShowSplitEdits(w, splitSession());
  if (kind != Kind::Department) Control<TExpandComboBox>(w, "edJBMC00")->setCurrentIndex(0);
  if (kind == Kind::Ward) {
    auto* wards = Control<TExpandComboBox>(w, "edBQMC00");
    // The first entry stands for no particular ward. Its value "-1" goes to the procedure as
    // as_KDBQ00, and its position 0 is what beforeRun tests to leave the ward out of the title.
    QStringList names{QStringLiteral("  ")}, numbers{QStringLiteral("-1")};
    QSqlQuery q = w.db().select(QStringLiteral("select BMMC00, BMBH00 from VW_ZY_BQMC00 where BMXZ00 = '9' and CZBZ00 <> '2' order by BH0000"));
    while (q.next()) {
      names << q.value(0).toString().trimmed();
      numbers << q.value(1).toString().trimmed();
    }
    q.finish();
    wards->clear();
    wards->addItems(names);
    wards->setValues(numbers);
    wards->setCurrentIndex(0);
  }
  // A column count of 0 is set where the site does not split. The special window is left out of
  // both lines, since its split values go through the split edits.
  if (kind != Kind::Special) w.mutableSpec().split.columnsPerSheet = splitSession().splits() ? Params().ParamEJBBCFLS : 0;
  if (kind != Kind::Special) w.mutableSpec().split.rowsPerSheet = Params().ParamEJBBCFHS;
}

}  // namespace

// Works in three steps: a switch for the captions, the procedure and the buttons of the kind, then
// the callbacks all kinds share, then a second switch for printing. The callbacks run long after
// this function has returned, so they hold the kind by value or ask the window for it, and must
// not capture locals by reference.
ReportSpec DepartmentSettlementSpec(Kind kind) {
  ReportSpec s;
  switch (kind) {
    case Kind::Department:
      s.caption = QStringLiteral("住院科室结算(记帐)收入报表");
      s.failureCaption = QStringLiteral("住院科室核算项目统计失败!");
      s.procedure = QStringLiteral("SP_ZY_KSHSXMSR");
      s.itemKind = true;
      s.amountPart = true;
      s.hasSpecial = true;
      s.specialCaption = QStringLiteral("特殊打印(&D)");
      s.hasShow = true;
      // The old filter is cleared before the dialog opens, so a new choice starts from all rows
      // and does not narrow the earlier one.
      s.rowButtons = {{QStringLiteral("刷新(&S)"), QStringLiteral("BtnRefresh"), [](TfrmReportWindow& w) {
                         w.DbGridEhFilter1->ClearFilter();
                         w.DbGridEhFilter1->ShowFilterDialog();
                       }}};
      break;
    case Kind::Special:
      s.caption = QStringLiteral("住院科室结算(记帐)收入报表(特殊)");
      s.failureCaption = QStringLiteral("住院科室核算项目统计失败!");
      s.procedure = QStringLiteral("SP_ZY_KSHSXMSR_TS");
      s.branch = true;
      s.branchOwnersOnly = true;
      s.hasPrint = false;
      s.hasSpecial = true;
      s.specialCaption = QStringLiteral("特殊打印(&P)");
      s.hasExcel = true;
      s.hasShow = true;
      s.showCaption = QStringLiteral("显示设置");
      break;
    case Kind::Ward:
      s.caption = QStringLiteral("住院病区科室结算收入报表");
      s.failureCaption = QStringLiteral("住院病区科室结算收入报表统计失败!");
      s.procedure = QStringLiteral("SP_ZY_BQKSHSXMSR");
      s.printCaption = QStringLiteral("打印列表(&P)");
      s.hasSpecial = true;
      s.specialCaption = QStringLiteral("特殊打印(&P)");
      s.hasShow = true;
      break;
  }
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("操作日期:");
  s.run = report_framework::RunKind::R1;
  s.scratchTables = {QStringLiteral("BM_YYSFTJ")};
  s.mapTables = {QStringLiteral("BM_GHKSTJ_KSDY00")};
  // The kind is stored first, since every later callback finds out through kindOf which window it
  // serves.
  s.addControls = [kind](TfrmReportWindow& w, QBoxLayout* box) {
    w.setProperty("incomeWindow", int(kind));
    addControls(w, box, kind);
  };
  if (kind == Kind::Special)
    s.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { AddSplitEdits(w, box, splitSession); };
  s.fillControls = fillControls;
  s.beforeRun = [](TfrmReportWindow& w) {
    // This test stands before the properties are written. When the split values are refused, the
    // stored texts remain those of the run before and still fit the rows in the grid.
    if (kindOf(w) == Kind::Special && !ApplySplitEdits(w, splitSession())) return false;
    // The prints carry the texts of the run they print.
    w.setProperty("word", byCharge(w) ? QStringLiteral("记帐") : QStringLiteral("结算"));
    w.setProperty("levelText", levelText(w));
    if (kindOf(w) == Kind::Department) {
      const QString item = Control<TExpandComboBox>(w, "ExpandComboBox2")->currentText().trimmed();
      // With an item chosen the suffix is its name in parentheses; the blank entry trims to
      // nothing and gives no suffix, so the title does not end in an empty pair.
      w.setProperty("suffix", item.isEmpty() ? QString() : QLatin1Char('(') + item + QLatin1Char(')'));
    }
    if (kindOf(w) == Kind::Ward) {
      auto* ward = Control<TExpandComboBox>(w, "edBQMC00");
      w.setProperty("wardText", ward->currentIndex() > 0 ? ward->currentText().trimmed() : QString());
      w.setProperty("byWard", Control<QRadioButton>(w, "ckXXBQ")->isChecked());
    }
    return true;
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    // The column titles and the as_TJLB00 input both come from levelOf, so the titles match the
    // level the procedure counts by. "1" takes the first-level map, "2" the second-level map, and
    // the remaining level "0" the invoice items.
    const QString level = levelOf(w);
    spec.captions.items = level == QLatin1String("1")   ? report_framework::ItemCaptions::FirstLevelMap
                          : level == QLatin1String("2") ? report_framework::ItemCaptions::SecondLevelMap
                                                        : report_framework::ItemCaptions::InvoiceMap;
    spec.select = select(w);
  };
  s.inputs = [](const TfrmReportWindow& w) {
    std::vector<report_framework::ProcInput> in;
    // Each window feeds a different procedure, so the names and the number of inputs differ. For
    // the Department window checkedId is -1 when no amount part is checked, which max turns into
    // 0, and level "0" sends "00" whatever the item box holds. Charge time, level "1" and the
    // executing department give as_JSJZ00, as_TJLB00 and as_KDZX00 the value "1" each.
    switch (kindOf(w)) {
      case Kind::Department: {
        in = {{QStringLiteral("as_JSJZ00"), byCharge(w) ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral("as_TJLB00"), levelOf(w)},
              {QStringLiteral("AS_FYFSLB"), QString::number(std::max(0, w.RadioGroup1Items->checkedId()))},
              {QStringLiteral("as_KDZX00"), QString::number(grouping(w))},
              {QStringLiteral("as_HSBH00"), levelOf(w) == QLatin1String("0") ? QStringLiteral("00")
                                                                             : Control<TExpandComboBox>(w, "ExpandComboBox2")->currentValue()},
              {QStringLiteral("as_TJFS00"), Control<TExpandComboBox>(w, "edTJFS00")->currentValue()}};
        break;
      }
      case Kind::Special:
        in = {{QStringLiteral("as_JSJZ00"), byCharge(w) ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral("as_TJLB00"), levelOf(w)},
              {QStringLiteral("as_YSZBZ0"), Control<QCheckBox>(w, "ChkYSZ")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}};
        break;
      case Kind::Ward:
        in = {{QStringLiteral("as_TJLB00"), levelOf(w)},
              {QStringLiteral("as_XXLB00"), Control<QRadioButton>(w, "ckXXBQ")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral("as_KDBQ00"), Control<TExpandComboBox>(w, "edBQMC00")->currentValue()}};
        break;
    }
    return in;
  };
  s.adjustColumns = adjustColumns;
  s.titleOf = title;
  s.gridSubtitle = subtitle;
  s.split.repeatedColumns = 1;
  s.split.columnsCountRepeated = false;
  s.split.footer = splitFooter(kind);
  if (kind == Kind::Special) s.afterRun = [](TfrmReportWindow& w) { ShowSplitAfterRun(w, splitSession()); };
  switch (kind) {
    case Kind::Department:
      // In this window the print button may split over sheets while the special button below goes
      // straight to the grid printer. In the other two windows it is the special button that may
      // split.
      s.print = [](TfrmReportWindow& w) {
        if (w.BtnPrint->isEnabled()) splitOrGrid(w);
      };
      s.special = [](TfrmReportWindow& w) {
        if (w.BtnTSDY->isEnabled()) printGrid(w);
      };
      break;
    case Kind::Special:
      s.special = [](TfrmReportWindow& w) {
        if (w.BtnTSDY->isEnabled()) splitOrGrid(w);
      };
      s.excel = [](TfrmReportWindow& w) {
        if (!w.btnExcel->isEnabled()) return;
        // While the split sheet is shown, the export takes the same sheets through
        // SplitPrint(true). Refused split values end the call without an export; the grid printer
        // is reached only when the split sheet is not shown.
        if (SplitSheetShown(w, splitSession())) {
          if (ApplySplitEdits(w, splitSession())) w.SplitPrint(true);
          return;
        }
        printGrid(w);
      };
      break;
    case Kind::Ward:
      s.print = [](TfrmReportWindow& w) {
        // The ward list has a print layout of its own, so the period is put together here by hand,
        // with the level of the run in parentheses behind it and the signed-in operator as the
        // maker.
        if (!w.BtnPrint->isEnabled()) return;
        const report_framework::ReportPeriod p = w.period();
        printing::PrintGridOnKSSRLayout(
            w.DBGridEh1, title(w),
            QStringLiteral("统计时间：") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 至 ") + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
                QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('(') + w.property("levelText").toString() +
                QLatin1Char(')'),
            QStringLiteral("审核人:_________    制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") + today());
      };
      s.special = [](TfrmReportWindow& w) {
        if (w.BtnTSDY->isEnabled()) splitOrGrid(w);
      };
      break;
  }
  return s;
}

// The object name is set after the constructor has run and differs by kind, but the helpers do not
// depend on it: they tell the windows apart by the stored property.
TfrmReportWindow* NewDepartmentSettlementReport(Database& db, Kind kind) {
  auto* w = new TfrmReportWindow(db, DepartmentSettlementSpec(kind));
  w->setObjectName(kind == Kind::Department ? QStringLiteral("FrmZYSF_KSHSXMSR")
                   : kind == Kind::Special  ? QStringLiteral("FrmZYSF_KSHSXMSR_TS")
                                            : QStringLiteral("frmZYSF_BQKSHSXMSR_TS"));
  return w;
}

}  // namespace his::income
