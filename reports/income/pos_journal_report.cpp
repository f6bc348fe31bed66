/*
 * Queries the card terminal journal of inpatient payments and prints it through the grid printer.
 * The controls are found by object name, and compose turns each filled one into a further
 * condition, so the filters narrow one another. One table of choices supplies both the entries of
 * the kind box and the codes they stand for. Input that cannot match is turned into a false
 * condition, giving an empty list instead of an unfiltered one. The state code ZT0000 also decides
 * the colour of the rows.
 */
#include "reports/income/pos_journal_report.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// One entry of the kind box with the JYLX00 and ZT0000 it asks for; -1 puts no condition on that
// column.
struct Choice {
  const char *text, *kind, *state;
};
// "已撤销" has kind -1 with state 2, so it finds cancelled entries of whatever kind. The first entry
// is the default, chosen by index in fillControls.
const Choice kChoices[] = {{"全部", "-1", "-1"},   {"已交款", "00", "1"}, {"未交款", "00", "0"},
                           {"已退款", "02", "1"}, {"未退款", "02", "0"}, {"已撤销", "-1", "2"}};

// The journal's columns, every one but the full card number, which is never shown.
const char* const kColumns =
    "XTGZH0, BRID00, ZYID00, ZYH000, BRXM00, CZY000, CZYXM0, CZLX00, CZRQ00, CZSJ00, JYLX00, SKJE00, TKJE00, SKLSH0, SKZDH0,"
    " SKRQ00, SKCKH0, SKQS00, JYJE00, MISLSH, JYSJ00, JYRQ00, KLX000, FKHMC0, JYMC00, XTCKH0, SQM000, ZDH000, KHH000, ZDLSH0,"
    " ZDPCH0, ICKXLH, PBHKH0, YZDLSH, YJYRQ0, YXTCKH, LJJG00, XFJFJE, XJYE00, FQQS00, CWSM00, CZBZ00, DJH000, JFJE00, JFRQ00,"
    " JFSJ00, JZDH00, ZT0000, JYLXMC, ZTMCOO, ZT0000 as YHTKZT";

// Values typed or picked by the user are bound, not written into the text; what is appended
// directly are fixed conditions.
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const report_framework::ReportPeriod p = w.period();
  // The first condition limits the whole days, the second the exact instants. From 20:00 on one
  // day to 06:00 on the next, the dates alone would let in both full days, and the joined text
  // cuts them to those ten hours. The second must stay a comparison of date and time together:
  // comparing times alone would find nothing between 20:00 and 06:00.
  sql = QStringLiteral("select %1 from VW_ZY_POSLSZ where CZRQ00 between :lvJFRQ00 and :lvJFRQ01"
                       " and CZRQ00 || CZSJ00 between :lvJFSJ00 and :lvJFSJ01")
            .arg(QString::fromLatin1(kColumns));
  const QString from = p.fromDate.toString(QStringLiteral("yyyyMMdd")), to = p.toDate.toString(QStringLiteral("yyyyMMdd"));
  binds = {{QStringLiteral(":lvJFRQ00"), from},
           {QStringLiteral(":lvJFRQ01"), to},
           {QStringLiteral(":lvJFSJ00"), from + p.fromTime.toString(QStringLiteral("HH:mm:ss"))},
           {QStringLiteral(":lvJFSJ01"), to + p.toTime.toString(QStringLiteral("HH:mm:ss"))}};
  // The journal keeps no department: the branch is its operator's.
  if (const QString branch = w.as_YYID00().trimmed(); !branch.isEmpty() && branch != QLatin1String("0")) {
    // An empty branch or "0" means no restriction and skips this.
    sql += QStringLiteral(" and CZY000 in (select YGBH00 from BM_YGBM00 where BMBH00 in"
                          " (select BMBH00 from BM_BMBM00 where YYID00 = :lvYYID00))");
    binds.push_back({QStringLiteral(":lvYYID00"), branch});
  }
  // Compares the name shown in the cashier box with CZYXM0, so two operators of the same name are
  // listed together.
  if (const QString who = w.edSFY000->text().trimmed(); !who.isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.push_back({QStringLiteral(":lvCZYXM0"), who});
  }
  // The box is editable, so its text may be none of the known choices; the codes are then empty
  // and the query is made to return nothing. "未退款" gives JYLX00 02 with ZT0000 0, "已撤销" tests the
  // state alone, and "全部" passes through without a condition.
  const auto [kind, state] = PosChoiceCodes(Control<QComboBox>(w, "CB_JYLX00")->currentText());
  if (kind.isEmpty()) {
    sql += QStringLiteral(" and 1 = 0");
  } else if (kind != QLatin1String("-1")) {
    sql += QStringLiteral(" and JYLX00 = :lvJYLX00 and ZT0000 = :lvzt0000");
    binds.push_back({QStringLiteral(":lvJYLX00"), kind});
    binds.push_back({QStringLiteral(":lvzt0000"), state});
  } else if (state == QLatin1String("2")) {
    sql += QStringLiteral(" and ZT0000 = :lvzt0000");
    binds.push_back({QStringLiteral(":lvzt0000"), state});
  }
  // Applied on top of the kind above, not instead of it: "已交款" together with "退款" asks for JYLX00
  // 00 and 02 at once and finds nothing.
  const QString way = Control<QComboBox>(w, "CB_TJFS00")->currentText();
  if (way == QStringLiteral("交款")) sql += QStringLiteral(" and JYLX00 in ('00', '01')");
  if (way == QStringLiteral("退款")) sql += QStringLiteral(" and JYLX00 = '02'");
  // Compared trimmed: an inpatient number padded to its width matches none.
  if (const QString number = Control<QLineEdit>(w, "ed_zyh000")->text().trimmed(); !number.isEmpty()) {
    sql += QStringLiteral(" and trim(ZYH000) = :lvZYH000");
    binds.push_back({QStringLiteral(":lvZYH000"), number});
  }
  // JZDH00 is bound as a number. Letters, or digits too many for 64 bits, fail the conversion and
  // give an empty list, while an empty box sets no condition.
  if (const QString settlement = Control<QLineEdit>(w, "ed_JZDH00")->text(); !settlement.isEmpty()) {
    bool numeric = false;
    const qint64 n = settlement.toLongLong(&numeric);
    if (numeric) {
      sql += QStringLiteral(" and JZDH00 = :lvJZDH00");
      binds.push_back({QStringLiteral(":lvJZDH00"), n});
    } else {
      sql += QStringLiteral(" and 1 = 0");
    }
  }
  if (Control<QRadioButton>(w, "rbSuccess")->isChecked()) sql += QStringLiteral(" and ZT0000 in ('1')");
  // Takes in states 0 and 2 alike, so entries still open and cancelled ones both count as "异常".
  if (Control<QRadioButton>(w, "rbFault")->isChecked()) sql += QStringLiteral(" and ZT0000 not in ('1')");
  // Newest entries first.
  sql += QStringLiteral(" order by CZRQ00 desc, CZSJ00 desc");
}

QString subtitle(const TfrmReportWindow& w) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("交费时间:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 至 ") + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
         QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 收费员:") + w.edSFY000->text();
}

}  // namespace

// Gives a pair of empty strings for a text that is not in the table; compose relies on this to
// tell an unknown choice from "全部", whose codes are -1. The match is exact, blanks included.
std::pair<QString, QString> PosChoiceCodes(const QString& choice) {
  for (const Choice& c : kChoices)
    if (choice == QString::fromUtf8(c.text)) return {QString::fromLatin1(c.kind), QString::fromLatin1(c.state)};
  return {};
}

ReportSpec PosJournalSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("POS刷卡流水账查询");
  s.failureCaption = QStringLiteral("POS刷卡流水账查询失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("开始日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_ZY_SFY000");
  s.branch = true;
  s.hasPrint = false;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印(&V)");
  s.run = report_framework::RunKind::R2;
  s.compose = compose;
  s.captions.types = {{QStringLiteral("JYJE00"), GridValueType::Money}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // ZT0000 is selected a second time as YHTKZT, so the code can be shown as a column while the
    // row colouring still finds it under its own name. Selected columns missing from this list are
    // not meant for the reader.
    ShowListedColumns(columns,
                      {{"YHTKZT", "状态", 47},
                       {"CZRQ00", "操作日期", 64, GridFooter::StaticText, "合 计"},
                       {"CZSJ00", "操作时间", 66},
                       {"CZYXM0", "操作员", 59},
                       {"BRXM00", "病人姓名", 62},
                       {"ZYH000", "住院号", 78},
                       {"JYLXMC", "交易类型", 37},
                       {"FKHMC0", "发卡行名称", 68},
                       {"JYJE00", "交易金额", 68, GridFooter::Sum},
                       {"MISLSH", "MIS流水号", 58},
                       {"ZDLSH0", "终端流水号", 62},
                       {"XTCKH0", "系统参考号", 60},
                       {"DJH000", "收费单据号", 56},
                       {"ZTMCOO", "交款状态", 64},
                       {"JYMC00", "交易名称", 63},
                       {"JYRQ00", "交易日期", 42},
                       {"JYSJ00", "交易时间", 63},
                       {"KLX000", "卡类型", 55},
                       {"SQM000", "授权码", 59},
                       {"ZDH000", "终端号", 60},
                       {"KHH000", "客户号", 60},
                       {"ZDPCH0", "终端批次号", 60},
                       {"ICKXLH", "IC卡序列号", 61},
                       {"PBHKH0", "屏蔽后的卡号", 58}},
                      {QStringLiteral("JYJE00")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* cashier = new QLabel(QStringLiteral("收 费 员"), w.GroupBox1);
    cashier->setBuddy(w.edSFY000);
    box->addWidget(cashier);
    const auto combo = [&](const char* name, const char* caption, const QStringList& items, bool editable) {
      auto* label = new QLabel(QString::fromUtf8(caption), w.GroupBox1);
      auto* c = new QComboBox(w.GroupBox1);
      c->setObjectName(QString::fromLatin1(name));
      c->setEditable(editable);
      c->addItems(items);
      label->setBuddy(c);
      box->addWidget(label);
      box->addWidget(c);
      return c;
    };
    QStringList choices;
    // Filled from the same table that PosChoiceCodes searches, so a picked entry is sure to be
    // recognised.
    for (const Choice& c : kChoices) choices << QString::fromUtf8(c.text);
    QComboBox* kind = combo("CB_JYLX00", "交易类型", choices, true);
    combo("CB_TJFS00", "统计方式", {QStringLiteral("全部"), QStringLiteral("交款"), QStringLiteral("退款")}, false);
    // Another choice of kind runs the journal again at once.
    QObject::connect(kind, &QComboBox::currentIndexChanged, &w, [&w] {
      // An index set before the window is shown must not start a query while the controls are
      // still being prepared.
      if (w.isVisible()) w.BtnQueryClick();
    });
    const auto edit = [&](const char* name, const char* caption) {
      auto* label = new QLabel(QString::fromUtf8(caption), w.GroupBox1);
      auto* e = new QLineEdit(w.GroupBox1);
      e->setObjectName(QString::fromLatin1(name));
      label->setBuddy(e);
      box->addWidget(label);
      box->addWidget(e);
    };
    edit("ed_zyh000", "住 院 号");
    edit("ed_JZDH00", "结账单号");
    box->addWidget(new QLabel(QStringLiteral("状态"), w.GroupBox1));
    // Ties the three states together as one exclusive choice, whatever other radio buttons the box
    // may hold.
    auto* states = new QButtonGroup(&w);
    for (const auto& [name, caption] : {std::pair{"rbAll", "全部"}, std::pair{"rbSuccess", "成功"}, std::pair{"rbFault", "异常"}}) {
      auto* b = new QRadioButton(QString::fromUtf8(caption), w.GroupBox1);
      b->setObjectName(QString::fromLatin1(name));
      states->addButton(b);
      box->addWidget(b);
    }
  };
  s.fillControls = [](TfrmReportWindow& w) {
    Control<QComboBox>(w, "CB_JYLX00")->setCurrentIndex(0);
    Control<QComboBox>(w, "CB_TJFS00")->setCurrentIndex(0);
    Control<QRadioButton>(w, "rbAll")->setChecked(true);
    // Colours by state: 2 red, 1 black, 0 blue. Other codes keep the default colours.
    report_framework::ColourRows(w, [](const GridModel& m, int row) {
      const int state = m.rows().fieldIndex(QStringLiteral("ZT0000"));
      // The row given is the grid's, which may differ from the stored order, so it is mapped to
      // its source row first. A result without ZT0000 gives an empty code and no colour, instead
      // of reading a field at index -1.
      const QString code = state < 0 ? QString() : m.rows().text(m.sourceRow(row), state).trimmed();
      report_framework::RowColours c;
      if (code == QLatin1String("2")) c.text = QColor(Qt::red);
      if (code == QLatin1String("1")) c.text = QColor(Qt::black);
      if (code == QLatin1String("0")) c.text = QColor(Qt::blue);
      return c;
    });
  };
  s.special = [](TfrmReportWindow& w) {
    // The disabled button also blocks calls that do not come from a click on it.
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1,
                        QStringLiteral("医院简称(") + w.edYYJC00->currentText() + QStringLiteral(")住院收费员预交金交款POS流水帐"),
                        subtitle(w),
                        QStringLiteral("审核人:                制表人: ") + Session().OperatorName +
                            QStringLiteral("                       制表时间:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewPosJournal(Database& db) {
  auto* w = new TfrmReportWindow(db, PosJournalSpec());
  w->setObjectName(QStringLiteral("FrmMZSF_POSLSZCX"));
  return w;
}

}  // namespace his::income
