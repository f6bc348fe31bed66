/*
 * Reports the income of mapped equipment items by department, and maintains the mapping the report
 * depends on. The mapping is a set of BM_TYZD00 rows under one dictionary name, divided by LBBZ00
 * into treatment items and charge items; without any such row the report refuses to run. A batch
 * in BM_YYSFTJ holds both the figures and the rows that name the item columns, so the select
 * leaves the latter out and adjustColumns reads them separately. In the dialog, changes go through
 * the equipment_items functions, which commit or roll back by themselves, and both lists are then
 * read again.
 */
#include "reports/income/equipment_income_report.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <set>

#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_layouts.h"
#include "printing/print_grid_form.h"
#include "reports/income/income_lines.h"

namespace his::income {

using report_framework::Control;
using report_framework::ItemColumns;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;
using report_framework::TypeItemColumnsAsMoney;

namespace {

// The key under which the mapping rows are stored and found. Changing the text would cut the
// report and the dialog off from the rows already saved.
const char* const kDictionary = "万元设备诊疗项目对应";

QString dictionary() { return QString::fromUtf8(kDictionary); }
// The value of LBBZ00 in the mapping rows. The report passes the same codes to its procedure as
// ad_TJFS00, so the two must stay in step.
QString kindCode(bool treatment) { return treatment ? QStringLiteral("1") : QStringLiteral("0"); }

// Gives "0" for the first button, "1" for the second and "-1" when neither is chosen. With RBMZ
// and RBZY, choosing RBQB therefore yields "-1", meaning all patients.
QString choice(const TfrmReportWindow& w, const char* a, const char* b) {
  return Control<QRadioButton>(w, a)->isChecked() ? QStringLiteral("0") : Control<QRadioButton>(w, b)->isChecked()
                                                                              ? QStringLiteral("1")
                                                                              : QStringLiteral("-1");
}

// The count of 129 must agree with the one given to TypeItemColumnsAsMoney in the spec, or some
// columns would be read without being typed as amounts.
QString selectColumns() {
  const QStringList items = ItemColumns(QStringLiteral("A."), 129);
  return items.join(QLatin1Char(','));
}

}  // namespace

// Takes the row as shown and translates it to its source row, since the two can differ once the
// grid is filtered or sorted. No value means the row keeps its usual colours, which also covers a
// missing SFXM198 field and a row out of range.
std::optional<QColor> EquipmentRowColour(const GridModel& m, int row) {
  const int kind = m.rows().fieldIndex(QStringLiteral("SFXM198"));
  if (kind < 0 || row < 0 || row >= m.shownRowCount()) return std::nullopt;
  const std::optional<double> v = m.rows().number(m.sourceRow(row), kind);
  // The marker is read as a floating number, but 1 and 2 are held exactly, so the plain comparison
  // works. A null or any other marker leaves the row uncoloured.
  if (v && *v == 1) return QColor(0, 128, 0);
  if (v && *v == 2) return QColor(0, 128, 128);
  return std::nullopt;
}

ReportSpec EquipmentIncomeSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("万元以上医疗设备收入情况汇总报表");
  s.failureCaption = QStringLiteral("统计失败!");
  s.period = report_framework::PeriodDefault::P3;
  s.periodLabel = QStringLiteral("统计日期:从");
  s.run = report_framework::RunKind::R1;
  s.procedure = QStringLiteral("SP_ZY_YLSBTJ");
  // Rows with SFXM199 = 1 only name the columns and are kept out of the figures. The condition
  // also drops rows where SFXM199 is null, because a null never satisfies not in, and rows whose
  // total is zero or null. Sorting by SFXM198 inside a department places its rows by their marker
  // before their name.
  s.select = QStringLiteral("select A.BMBH00, case when A.BMBH00 = 999999 then '合计' else B.BMMC00 end as KSMC00,"
                            " A.BMMC00 as XMMC00, A.SJYSXM, A.XMHJ00, ") +
             selectColumns() +
             QStringLiteral(", A.SFXM198 from BM_YYSFTJ A left join BM_BMBM00 B on B.BMBH00 = A.BMBH00"
                            " where A.ID0000 = :lvID0000 and A.SFXM199 not in (1) and A.XMHJ00 <> 0"
                            " order by A.BMBH00, A.SFXM198, A.BMMC00");
  s.captions.named = {{QStringLiteral("KSMC00"), QStringLiteral("科室"), 15},
                      {QStringLiteral("XMMC00"), QStringLiteral("项目名称"), 20},
                      {QStringLiteral("SJYSXM"), QStringLiteral("项目单价"), 15},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合计金额"), 10}};
  s.captions.hidden = {QStringLiteral("BMBH00")};
  s.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  TypeItemColumnsAsMoney(s.captions, 129);
  // The place goes as 0 for outpatients, 1 for inpatients and -1 for all; the way of counting as 1
  // for treatment items and 0 for charge items.
  s.inputs = [](const TfrmReportWindow& w) {
    return std::vector<report_framework::ProcInput>{{QStringLiteral("ad_TJLX00"), choice(w, "RBMZ", "RBZY")},
                                                    {QStringLiteral("ad_TJFS00"), Control<QRadioButton>(w, "RBZLXMTJ")->isChecked()
                                                                                       ? QStringLiteral("1")
                                                                                       : QStringLiteral("0")}};
  };
  // Each item column under the name of its equipment item (the batch's
  // caption rows); a column of none hidden.
  s.adjustColumns = [](const TfrmReportWindow&, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    QHash<int, QString> captions;
    // In these rows SFXM198 is the number of an item column and BMMC00 its caption, whereas in the
    // figure rows the same field marks the kind of row. If a number occurs twice, the row read
    // last gives the caption.
    QSqlQuery q = db.select(QStringLiteral("select SFXM198, BMMC00 from BM_YYSFTJ where ID0000 = :id and SFXM199 = 1"),
                            {{QStringLiteral(":id"), batch}});
    while (q.next()) captions.insert(qRound(q.value(0).toDouble()), q.value(1).toString().trimmed());
    // Releases the query's cursor before the columns are worked on.
    q.finish();
    for (GridColumnSpec& c : columns) {
      if (!c.field.startsWith(QLatin1String("SFXM"), Qt::CaseInsensitive)) continue;
      bool numeric = false;
      // The digits after SFXM are the column number: SFXM12 gives 12 and looks up caption 12.
      // SFXM198, the row marker, passes through here too and is hidden unless a caption row bears
      // the number 198.
      const int n = c.field.mid(4, 3).toInt(&numeric);
      const auto caption = captions.constFind(n);
      // A caption found but empty hides the column as well, so no amount stands under a blank
      // heading.
      c.visible = numeric && caption != captions.constEnd() && !caption->isEmpty();
      if (c.visible) c.caption = *caption;
    }
  };
  // Returning false stops the run before the procedure is called. The count does not look at
  // LBBZ00, so a mapping of either kind is enough to go on.
  s.beforeRun = [](TfrmReportWindow& w) {
    bool mapped = false;
    try {
      mapped = w.db().scalar(QStringLiteral("select count(*) from BM_TYZD00 where ZDMC00 = :d"), {{QStringLiteral(":d"), dictionary()}})
                   .toInt() > 0;
      // Nothing was written; the rollback just ends the transaction the count was read in.
      w.db().rollback();
    } catch (const DbError& e) {
      w.db().rollback();
      ShowDbError(w.windowTitle(), QStringLiteral("统计失败!"), e.text());
      return false;
    }
    if (!mapped) ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("万元设备诊疗项目对应未维护，请先维护该项目！"), BoxInfo);
    return mapped;
  };
  // Fitted after the run because the captions, and with them the widths needed, come from the
  // batch.
  s.afterRun = [](TfrmReportWindow& w) { AutoFitGridColumns(w.DBGridEh1); };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    w.edFromDate->setToolTip(QStringLiteral("费用发生日期"));
    w.edToDate->setToolTip(QStringLiteral("费用发生日期"));
    const auto group = [&](std::initializer_list<std::pair<const char*, const char*>> buttons, const char* chosen) {
      auto* row = new QHBoxLayout;
      // All five buttons have GroupBox1 as parent and would exclude one another if left to
      // themselves. A button group for each row keeps the way of counting and the place as two
      // separate choices.
      auto* together = new QButtonGroup(&w);
      for (const auto& [name, caption] : buttons) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), w.GroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        // Each button joins its group before the next one is made, so checking the chosen place
        // does not clear the chosen way of counting.
        b->setChecked(QLatin1String(name) == QLatin1String(chosen));
        together->addButton(b);
        row->addWidget(b);
      }
      box->addLayout(row);
      return together;
    };
    group({{"RBSFXMTJ", "按收费项目统计"}, {"RBZLXMTJ", "按诊疗项目统计"}}, "RBZLXMTJ");
    QButtonGroup* place = group({{"RBQB", "全部"}, {"RBMZ", "门诊"}, {"RBZY", "住院"}}, "RBZY");
    // Another choice of patients closes the result.
    QObject::connect(place, &QButtonGroup::buttonClicked, &w, [&w] { w.CloseResult(); });
    QPushButton* mapping = report_framework::ReportButton(w.GroupBox1, QStringLiteral("统计项目对应"), "BitBtn1");
    QObject::connect(mapping, &QPushButton::clicked, &w, [&w] { OpenEquipmentItems(w.db(), &w); });
    box->addWidget(mapping);
  };
  // The rows of the department subtotals and of the total drawn in colour.
  s.fillControls = [](TfrmReportWindow& w) {
    report_framework::ColourRows(w, [](const GridModel& m, int row) { return report_framework::RowColours{EquipmentRowColour(m, row), {}}; });
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // Read from the buttons at printing time. Since a click on another place closes the result,
    // the words agree with the figures still shown.
    const QString place = Control<QRadioButton>(w, "RBMZ")->isChecked()   ? QStringLiteral("(门诊)")
                          : Control<QRadioButton>(w, "RBZY")->isChecked() ? QStringLiteral("(住院)")
                                                                          : QStringLiteral("(门诊,住院)");
    const report_framework::ReportPeriod p = w.period();
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + w.windowTitle() + place,
                        QStringLiteral("统计时间:") + p.fromDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("至") +
                            p.toDate.toString(QStringLiteral("yyyyMMdd")),
                        QStringLiteral("分管领导:           科主任:            审核人:            制表人:") + Session().OperatorName +
                            QStringLiteral("       制表时间:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewEquipmentIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, EquipmentIncomeSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_BB_YLSBHZTJ"));
  w->setWindowState(Qt::WindowMaximized);
  return w;
}

// ---- the mapping -------------------------------------------------------------------------------------------------

namespace equipment_items {

// The items of one kind that have no mapping row yet, narrowed by the search text if there is any.
// Both selects return the same field names, so the dialog's columns and Map work for either kind;
// treatment items have no price here and get 0.
GridRowSet Unmapped(Database& db, bool treatment, int searchColumn, const QString& text) {
  const QString typed = text.trimmed();
  Binds binds{{QStringLiteral(":lvZDMC00"), dictionary()}};
  QString sql = treatment ? QStringLiteral("select ZLXMID, ZLXMJC, PYSM00, WBSM00, XXMS00, 0 as SFJE00 from VW_BM_YXZLZD where 1 = 1")
                          : QStringLiteral("select SFXMID as ZLXMID, XMMC00 as ZLXMJC, PYSM00, WBSM00, XMMC00 as XXMS00, SFJE00"
                                           " from VW_BM_YYSFXM where 1 = 1");
  if (!typed.isEmpty()) {
    // The numbers follow the order of entries in the dialog's BCCZLX box: 0 for the pinyin code, 1
    // for the wubi code, anything else for the name. The name column differs by kind because an
    // alias cannot be used in a where clause.
    const QString column = searchColumn == 0 ? QStringLiteral("PYSM00")
                           : searchColumn == 1 ? QStringLiteral("WBSM00")
                           : treatment         ? QStringLiteral("ZLXMJC")
                                               : QStringLiteral("XMMC00");
    sql += QStringLiteral(" and ") + column + QStringLiteral(" like :lvText");
    // The text is matched anywhere in the column: typing AB finds CABD. A percent sign or
    // underscore typed by the user works as a wildcard.
    binds.push_back({QStringLiteral(":lvText"), QLatin1Char('%') + typed + QLatin1Char('%')});
  }
  const QString id = treatment ? QStringLiteral("ZLXMID") : QStringLiteral("SFXMID");
  // BH0000 keeps the item's id as text, so the id is cast before comparing: 123 matches '123'. The
  // kind is part of the test because a treatment item and a charge item may have the same id.
  sql += QStringLiteral(" and not exists (select 1 from BM_TYZD00 where ZDMC00 = :lvZDMC00 and BH0000 = cast(%1 as varchar(40))"
                        " and LBBZ00 = '%2') order by %1")
             .arg(id, kindCode(treatment));
  return report_framework::RunComposedSelect(db, sql, binds);
}

// BH0000 is text, so the order is that of text and 10 comes before 9.
GridRowSet Mapped(Database& db, bool treatment) {
  return report_framework::RunComposedSelect(
      db,
      QStringLiteral("select NBBH00, BH0000, MC0000, PYSM00, WBSM00, BZ0000, DJ0000 from BM_TYZD00"
                     " where ZDMC00 = :lvZDMC00 and LBBZ00 = :lvLBBZ00 order by BH0000"),
      {{QStringLiteral(":lvZDMC00"), dictionary()}, {QStringLiteral(":lvLBBZ00"), kindCode(treatment)}});
}

// The rows are positions in items itself, not in the grid, so callers must translate shown rows
// first. All inserts form one transaction: if one fails, none is kept and the error goes on to the
// caller.
void Map(Database& db, bool treatment, const GridRowSet& items, const std::vector<int>& rows) {
  const int id = items.fieldIndex(QStringLiteral("ZLXMID")), name = items.fieldIndex(QStringLiteral("ZLXMJC"));
  const int py = items.fieldIndex(QStringLiteral("PYSM00")), wb = items.fieldIndex(QStringLiteral("WBSM00"));
  const int price = items.fieldIndex(QStringLiteral("SFJE00"));
  std::set<QString> done;
  try {
    for (int r : rows) {
      if (r < 0 || r >= items.rowCount()) continue;
      const QString code = items.text(r, id).trimmed();
      // An item listed more than once is inserted once; a row whose code was already handled is
      // passed over.
      if (!done.insert(code).second) continue;
      // Mapped meanwhile by another workstation: kept once.
      if (db.scalar(QStringLiteral("select count(*) from BM_TYZD00 where ZDMC00 = :d and LBBZ00 = :k and BH0000 = :b"),
                    {{QStringLiteral(":d"), dictionary()}, {QStringLiteral(":k"), kindCode(treatment)}, {QStringLiteral(":b"), code}})
              .toInt() > 0)
        continue;
      // The name is cut to 40 characters. The price is stored as zero for treatment items and for
      // a charge item whose price is null. The sequence number is drawn only after the checks
      // above, so skipped rows use none.
      db.exec(QStringLiteral("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, PYSM00, WBSM00, YXBZ00, XTBZ00,"
                             " WHBZ00, DJ0000) values (:n, :d, :k, :b, :m, :py, :wb, '1', '0', '1', :dj)"),
              {{QStringLiteral(":n"), db.nextVal(QStringLiteral("SQ_BM_TYZD00_NBBH00"))},
               {QStringLiteral(":d"), dictionary()},
               {QStringLiteral(":k"), kindCode(treatment)},
               {QStringLiteral(":b"), code},
               {QStringLiteral(":m"), items.text(r, name).left(40)},
               {QStringLiteral(":py"), items.text(r, py)},
               {QStringLiteral(":wb"), items.text(r, wb)},
               {QStringLiteral(":dj"), (treatment ? Money() : items.money(r, price).value_or(Money())).toVariant()}});
    }
    db.commit();
  } catch (const DbError&) {
    // The rollback has to come before the error leaves, so that the connection is not handed back
    // with half of the inserts pending.
    db.rollback();
    throw;
  }
}

// The id is trimmed as it was when Map stored it. If no row matches, nothing is deleted and no
// error arises.
void Unmap(Database& db, bool treatment, const QString& id) {
  try {
    db.exec(QStringLiteral("delete from BM_TYZD00 where ZDMC00 = :d and LBBZ00 = :k and BH0000 = :b"),
            {{QStringLiteral(":d"), dictionary()}, {QStringLiteral(":k"), kindCode(treatment)}, {QStringLiteral(":b"), id.trimmed()}});
    db.commit();
  } catch (const DbError&) {
    db.rollback();
    throw;
  }
}

// Removes the mapping of one kind and leaves the other kind's rows in place.
void UnmapAll(Database& db, bool treatment) {
  try {
    db.exec(QStringLiteral("delete from BM_TYZD00 where ZDMC00 = :d and LBBZ00 = :k"),
            {{QStringLiteral(":d"), dictionary()}, {QStringLiteral(":k"), kindCode(treatment)}});
    db.commit();
  } catch (const DbError&) {
    db.rollback();
    throw;
  }
}

}  // namespace equipment_items

namespace {

GridColumnSpec column(const char* field, const char* caption, int width) {
  GridColumnSpec c;
  c.field = QString::fromLatin1(field);
  c.caption = QString::fromUtf8(caption);
  c.width = width;
  return c;
}

}  // namespace

// Builds the controls first and connects them last. Nothing is read from the database here; the
// lists are filled when the dialog is shown.
TFrmZYSF_YLSBXMWH::TFrmZYSF_YLSBXMWH(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("FrmZYSF_YLSBXMWH"));
  setWindowTitle(QStringLiteral("医疗设备收入项目维护对应"));
  auto* top = new QVBoxLayout(this);
  auto* search = new QHBoxLayout;
  CBXMLX = new QComboBox(this);
  CBXMLX->setObjectName(QStringLiteral("CBXMLX"));
  // The order matters: treatment() takes index 1 to mean charge items.
  CBXMLX->addItems({QStringLiteral("诊疗项目"), QStringLiteral("收费项目")});
  BCCZLX = new QComboBox(this);
  BCCZLX->setObjectName(QStringLiteral("BCCZLX"));
  // The index is handed to equipment_items::Unmapped as the search column, so the entries must
  // stay in this order.
  BCCZLX->addItems({QStringLiteral("拼音码"), QStringLiteral("五笔码"), QStringLiteral("项目名称")});
  CXMC = new QLineEdit(this);
  CXMC->setObjectName(QStringLiteral("CXMC"));
  Button1 = new QPushButton(QStringLiteral("查找"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("关闭"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  // In a dialog, push buttons are auto-default and Enter in the search field would press one of
  // them, possibly closing the dialog.
  for (QPushButton* b : {Button1, Button2}) b->setAutoDefault(false);
  search->addWidget(CBXMLX);
  search->addWidget(BCCZLX);
  search->addWidget(CXMC, 1);
  search->addWidget(Button1);
  search->addWidget(Button2);
  top->addLayout(search);

  auto* lists = new QHBoxLayout;
  // These two members have the same names as the functions in equipment_items, which is why the
  // methods below call those functions with their namespace.
  Unmapped = new GridModel(this);
  Mapped = new GridModel(this);
  DBGridEh1 = new TDBGridEh(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setGridModel(Unmapped);
  DBGridEh2 = new TDBGridEh(this);
  DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
  DBGridEh2->setGridModel(Mapped);
  auto* moves = new QVBoxLayout;
  const auto move = [&](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    moves->addWidget(b);
    return b;
  };
  moves->addStretch();
  BTXZDG = move(">", "BTXZDG");
  BTXZSY = move(">>", "BTXZSY");
  BTFXZDG = move("<", "BTFXZDG");
  BTFXZSY = move("<<", "BTFXZSY");
  moves->addStretch();
  lists->addWidget(DBGridEh1, 1);
  lists->addLayout(moves);
  lists->addWidget(DBGridEh2, 1);
  top->addLayout(lists, 1);
  resize(760, 480);

  // Connected only now because filling an empty combo box already changes its index, which would
  // call Refresh before the models and the search field exist.
  connect(CBXMLX, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  connect(BCCZLX, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  // The lists are read again at each change of the text, so the search button merely repeats the
  // current search.
  connect(CXMC, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(BTXZDG, &QPushButton::clicked, this, [this] { MapCurrent(); });
  connect(BTXZSY, &QPushButton::clicked, this, [this] { MapAll(); });
  connect(BTFXZDG, &QPushButton::clicked, this, [this] { UnmapCurrent(); });
  connect(BTFXZSY, &QPushButton::clicked, this, [this] { UnmapAll(); });
  connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
    // MapCurrent works on the grid's current row, so the row clicked is made current first.
    DBGridEh1->setCurrentIndex(at);
    MapCurrent();
  });
  connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
    DBGridEh2->setCurrentIndex(at);
    UnmapCurrent();
  });
}

// Everything except index 1 counts as treatment items, a box without a selection included.
bool TFrmZYSF_YLSBXMWH::treatment() const { return CBXMLX->currentIndex() != 1; }

void TFrmZYSF_YLSBXMWH::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Refresh();
  CXMC->setFocus();
}

// Both lists are read before either model is touched. If a read fails, the grids keep their former
// rows and do not show one new list beside one old list.
void TFrmZYSF_YLSBXMWH::Refresh() {
  try {
    GridRowSet unmapped = equipment_items::Unmapped(db_, treatment(), BCCZLX->currentIndex(), CXMC->text());
    GridRowSet mapped = equipment_items::Mapped(db_, treatment());
    // Ends the read transaction, so the dialog holds none open while the user is choosing.
    db_.rollback();
    Unmapped->setRows(std::move(unmapped));
    Unmapped->setColumns({column("ZLXMID", "项目ID", 80), column("ZLXMJC", "项目名称", 220)});
    Mapped->setRows(std::move(mapped));
    Mapped->setColumns({column("BH0000", "项目ID", 80), column("MC0000", "项目名称", 220)});
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取项目失败!"), e.text());
  }
}

void TFrmZYSF_YLSBXMWH::MapCurrent() {
  const int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : -1;
  if (row < 0 || row >= Unmapped->shownRowCount()) return;
  try {
    // The current index counts shown rows while Map expects positions in the row set, hence
    // sourceRow.
    equipment_items::Map(db_, treatment(), Unmapped->rows(), {Unmapped->sourceRow(row)});
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("保存项目对应失败!"), e.text());
  }
  // Refreshed after a failure too, so the lists show what is really stored.
  Refresh();
}

// Maps the rows shown, not the whole kind: if the search has narrowed 200 items to 3, those 3 are
// mapped. They are saved together or not at all.
void TFrmZYSF_YLSBXMWH::MapAll() {
  std::vector<int> rows;
  for (int r = 0; r < Unmapped->shownRowCount(); ++r) rows.push_back(Unmapped->sourceRow(r));
  if (rows.empty()) return;
  try {
    equipment_items::Map(db_, treatment(), Unmapped->rows(), rows);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("保存项目对应失败!"), e.text());
  }
  Refresh();
}

void TFrmZYSF_YLSBXMWH::UnmapCurrent() {
  const int row = DBGridEh2->currentIndex().isValid() ? DBGridEh2->currentIndex().row() : -1;
  if (row < 0 || row >= Mapped->shownRowCount()) return;
  try {
    // Unlike the mapping side, this reads the id through the model by its shown row, so no
    // translation to a source row is needed.
    equipment_items::Unmap(db_, treatment(), Mapped->editText(row, Mapped->columnOfField(QStringLiteral("BH0000"))));
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("删除项目对应失败!"), e.text());
  }
  Refresh();
}

// Clears the chosen kind entirely. The search text plays no part, just as it does not narrow the
// list of mapped items.
void TFrmZYSF_YLSBXMWH::UnmapAll() {
  try {
    equipment_items::UnmapAll(db_, treatment());
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("删除项目对应失败!"), e.text());
  }
  Refresh();
}

// Returns true once the dialog has been opened and closed again, whether or not anything was
// changed in it. Without the right, or if the right cannot be read, a message is shown and the
// result is false.
bool OpenEquipmentItems(Database& db, QWidget* parent) {
  bool allowed = false;
  try {
    allowed = HoldsModuleRight(db, Session().SystemCode, Session().OperatorId, kEquipmentItemsModule);
    // Closes the transaction of the rights query before the dialog starts its own work on the same
    // connection.
    db.rollback();
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(QStringLiteral("医疗设备收入项目维护对应"), QStringLiteral("读取权限失败!"), e.text());
    return false;
  }
  if (!allowed) {
    ShowErrorBox(QStringLiteral("您没有维护万元设备诊疗项目对应的权限！"));
    return false;
  }
  TFrmZYSF_YLSBXMWH dialog(db, parent);
  dialog.exec();
  return true;
}

}  // namespace his::income
