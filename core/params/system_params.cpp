/*
 * Loads the hospital's settings from the database and keeps them in two forms: a name/value list
 * held by Tparameter, and one shared SystemParamValues set handed out by Params().
 * LoadSystemParams needs SysParams to exist already and the session to hold the operator and
 * hospital. It runs the read steps in order on a ParamWork, where the parameter catalogue decides
 * which codes a step asks for and which rule applies to each. The results go to the shared set and
 * the session at the end, so a step that throws skips that part.
 */
#include "core/params/system_params.h"

#include <QSqlQuery>
#include <functional>

#include "core/session/data_module.h"
#include "core/db/stored_proc.h"
#include "core/session/db_lookups.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his {

std::unique_ptr<Tparameter> SysParams;

namespace {

// The hospital's cut-off comes from the schema's function of that name.
QString handInTimeFromSchema(const QString& hospitalId) {
  // Trimming makes a blank result count as empty, which LoadSystemParams replaces with its fixed
  // time.
  return callFunction(HisDb(), QStringLiteral("SF_ZY_GETZDJKSJ"), {hospitalId}).toString().trimmed();
}

// Both hooks can be swapped through the setters below, which put the built-in function back when
// given null.
AutoHandInTimeReader g_handInReader = handInTimeFromSchema;
ParamLoadStep g_nonTaxBillLoader = LoadNonTaxBillFlag;

SystemParamValues& current() {
  static SystemParamValues values = InitialSystemParams();
  return values;
}

// Orders the rows of one code so that a row of the login hospital comes
// after (lists: the last row wins) or before (single reads: the first row
// wins) a row for every hospital, and both after or before another
// hospital's. The rows themselves are not filtered by hospital.
const char kHospitalRank[] = "case NVL(trim(YYID00),'0') when :lvYYID00 then 2 when '0' then 1 else 0 end";

// Runs one read step; a database failure becomes a load error naming what was read.
void step(const QString& what, const std::function<void()>& body) {
  try {
    body();
  } catch (const DbError& e) {
    // Only DbError is translated; an exception of an unrelated type leaves the step unchanged.
    throw ParameterLoadError(what, QStringLiteral("读取系统参数 %1 时出错：%2").arg(what, e.text()));
  }
}

// Entries with another rule are not touched here, so they keep their earlier value if no row
// supplies one.
void resetGroup(ParamGroup group, ParamWork& w) {
  for (const ParamEntry& e : ParameterCatalogue())
    if (e.group == group && e.rule == ParamRule::Reset) ApplyParameterDefault(e, w);
}

void readOperatorSettings(Database& db, ParamWork& w) {
  step(QStringLiteral("XT_YHCS00"), [&] {
    QSqlQuery q = db.select("select NAME00, VALUE0 from XT_YHCS00 where YGBH00 = :lvYGBH00",
                            {{":lvYGBH00", Session().OperatorId}});
    while (q.next()) {
      const ParamEntry* e = FindParameter(ParamGroup::Operator, q.value(0).toString());
      if (!e) continue;
      const QString value = q.value(1).toString();
      if (e->rule == ParamRule::FillBlank) {
        // An entry with the FillBlank rule must have a printer accessor as its target, otherwise
        // std::get throws. A printer already chosen in the session is kept, and among several rows
        // the first non-blank value stays.
        QString& printer = std::get<QString& (*)(ParamWork&)>(e->target)(w);
        if (printer.trimmed().isEmpty()) printer = value;
        continue;
      }
      ApplyParameterValue(*e, w, value);
    }
  });
}

// One query over every code of a list; each row is applied in turn.
void readList(Database& db, ParamGroup group, const QString& what, ParamWork& w) {
  // Each code gets its own bind name, padded to three digits: the first is :lvC000, the third
  // :lvC002. The group needs at least one code, because an empty one would produce "in ()".
  QStringList marks;
  Binds binds;
  for (const ParamEntry& e : ParameterCatalogue()) {
    if (e.group != group) continue;
    const QString mark = QStringLiteral(":lvC%1").arg(marks.size(), 3, 10, QLatin1Char('0'));
    marks << mark;
    binds.emplace_back(mark, QString::fromLatin1(e.code));
  }
  // kHospitalRank contains this bind name, so a query that uses the ranking must supply it.
  binds.emplace_back(":lvYYID00", Session().DeptHospitalId.trimmed());
  step(what, [&] {
    QSqlQuery q = db.select("select NAME00, VALUE0 from XT_XTCS00 where NAME00 in (" + marks.join(',') +
                                ") order by " + kHospitalRank,
                            binds);
    while (q.next()) {
      const ParamEntry* e = FindParameter(group, q.value(0).toString());
      if (e) ApplyParameterValue(*e, w, q.value(1).toString());
    }
  });
}

// Sorting by descending rank puts the login hospital's row first, so one fetch is enough. With no
// row at all, a Reset entry takes its default and the others keep their value.
void readSingles(Database& db, ParamWork& w) {
  for (const ParamEntry& e : ParameterCatalogue()) {
    if (e.group != ParamGroup::SingleRead) continue;
    const QString code = QString::fromLatin1(e.code);
    step(code, [&] {
      QSqlQuery q = db.select(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = :lvNAME00 order by ") +
                                  kHospitalRank + " desc",
                              {{":lvNAME00", code}, {":lvYYID00", Session().DeptHospitalId.trimmed()}});
      if (q.next())
        ApplyParameterValue(e, w, q.value(0).toString());
      else if (e.rule == ParamRule::Reset)
        ApplyParameterDefault(e, w);
    });
  }
}

// The key names of the configurable values of insurance replies: the number
// in characters 5 and 6 of the field code is the index.
template <std::size_t N>
void readReplyKeys(Database& db, const QString& from, const QString& to, std::array<QString, N>& keys) {
  step(QStringLiteral("BM_YBBCLX"), [&] {
    QSqlQuery q = db.select(
        "select YBYLZD, YBBL00 from BM_YBBCLX where YBYLZD >= :lvFrom and YBYLZD <= :lvTo order by YBYLZD",
        {{":lvFrom", from}, {":lvTo", to}});
    while (q.next()) {
      const QString field = q.value(0).toString();
      bool ok = false;
      // For YBYL07 the two characters are "07", so the value goes to keys[7]. Number 0 is refused
      // and slot 0 stays unused; the array must therefore be one longer than the highest number,
      // at least 50 slots for YBYL49.
      const int n = field.mid(4, 2).toInt(&ok);
      if (!ok || n < 1 || n >= int(N))
        throw ParameterLoadError(QStringLiteral("BM_YBBCLX"),
                                 QStringLiteral("医保补充类型 %1 的编号不正确，系统参数未能装载，请联系系统管理员改正。")
                                     .arg(field));
      keys[n] = q.value(1).toString();
    }
  });
}

// Dereferences SysParams without a check, relying on the test at the start of LoadSystemParams.
void readStore(ParamWork& w) {
  for (const ParamEntry& e : ParameterCatalogue()) {
    if (e.group != ParamGroup::StoreRead) continue;
    ApplyParameterValue(e, w, SysParams->GetCS(QString::fromLatin1(e.code), QString::fromUtf8(e.defaultValue)));
  }
}

}  // namespace

Tparameter::Tparameter(const QString& systemCode) { LoadParameter(systemCode); }

void Tparameter::LoadParameter(const QString& systemCode) {
  try {
    // The commas on both sides make the system code match whole items only: a list "3,12" becomes
    // ",3,12,", which contains ",12," but not ",2,". Rows marked 999 apply to every system.
    QSqlQuery q = HisDb().select(
        "SELECT a.NAME00, a.VALUE0 FROM XT_XTCS00 a where "
        "(NVL(a.YYID00,'0') = :lvYYID00 or NVL(trim(a.YYID00),'0') = '0') "
        "AND (a.SYXT00 = '999' or instr(',' || a.SYXT00 || ',', :lvSYXT00) > 0)",
        {{":lvYYID00", Session().DeptHospitalId.trimmed()}, {":lvSYXT00", "," + systemCode.trimmed() + ","}});
    QList<TCS> loaded;
    while (q.next()) loaded.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    // Replaced only after all rows are read, so a database error leaves the previous list in
    // place.
    items_ = std::move(loaded);
  } catch (const DbError& e) {
    ShowMessageBox(e.text(), BoxPlain);
  }
}

// Names are compared without regard to case. The first match decides: if its value is empty the
// default is returned, and later rows of that name are not looked at.
QString Tparameter::GetCS(const QString& name, const QString& defaultValue) const {
  const QString wanted = name.trimmed().toUpper();
  for (const TCS& p : items_) {
    if (p.Name.toUpper() != wanted) continue;
    return p.Value.isEmpty() ? defaultValue : p.Value;
  }
  return defaultValue;
}

QString StoreParam(const QString& name, const QString& def) { return SysParams ? SysParams->GetCS(name, def) : def; }

// The reference stays valid across reloads, since loading and resetting assign to the same object,
// but the values behind it change.
SystemParamValues& Params() { return current(); }

void ResetSystemParams() { current() = InitialSystemParams(); }

void SetAutoHandInTimeReader(AutoHandInTimeReader reader) {
  g_handInReader = reader ? reader : handInTimeFromSchema;
}
void SetNonTaxBillFlagLoader(ParamLoadStep loader) { g_nonTaxBillLoader = loader ? loader : LoadNonTaxBillFlag; }

void LoadSystemParams() {
  if (!SysParams)
    throw ParameterLoadError(QStringLiteral("XT_XTCS00"), QStringLiteral("系统参数尚未装载，请重新登录。"));
  Database& db = HisDb();
  SessionState& s = Session();
  ParamWork w{current(), s.InvoicePrinter, s.OtherPrinter};
  SystemParamValues& v = w.v;

  resetGroup(ParamGroup::Operator, w);
  // Cleared first, so a key whose row has been deleted does not survive a reload.
  v.YBExtraAmountKeys.fill(QString());
  v.YBExtraTextKeys.fill(QString());

  step(QStringLiteral("SF_ZY_getZDJKSJ"), [&] {
    const QString cutOff = g_handInReader ? g_handInReader(s.DeptHospitalId.trimmed()) : QString();
    v.AutoHandInTime = cutOff.isEmpty() ? QStringLiteral("17:30:00") : cutOff;
  });

  readOperatorSettings(db, w);

  resetGroup(ParamGroup::FirstList, w);
  readList(db, ParamGroup::FirstList, QStringLiteral("XT_XTCS00"), w);
  // "-1" means no override; any other value, even an empty one, replaces the setting, so this has
  // to follow the list read.
  if (v.ParamZYXTSFSYZLKOverride != QLatin1String("-1")) v.ParamZYXTSFSYZLK = v.ParamZYXTSFSYZLKOverride;

  step(QStringLiteral("IC_YBBRLB"), [&] {
    QSqlQuery q = db.select("select YBLB00 from IC_YBBRLB where YBLB00 = :lvYBLB00", {{":lvYBLB00", "Z"}});
    v.HasRailwayYB = q.next() && q.value(0).toString().trimmed() == QLatin1String("Z");
  });

  readSingles(db, w);
  v.SiteIdCopy = s.SiteId;

  readReplyKeys(db, QStringLiteral("YBYL01"), QStringLiteral("YBYL49"), v.YBExtraAmountKeys);
  readReplyKeys(db, QStringLiteral("YBSM01"), QStringLiteral("YBSM08"), v.YBExtraTextKeys);

  readList(db, ParamGroup::SecondList, QStringLiteral("XT_XTCS00"), w);
  readStore(w);

  // Both corrections run after the reads, whose values they adjust. Anything but "M" in the first
  // field switches the second off, and ParamSFFSDBZBM0 ends up as "Y" unless it is exactly "N", so
  // an empty value becomes "Y".
  if (v.ParamYBDBZJSJK != QLatin1String("M")) v.ParamDBZZFBRJKQY = QStringLiteral("N");
  if (v.ParamSFFSDBZBM0 != QLatin1String("N")) v.ParamSFFSDBZBM0 = QStringLiteral("Y");

  if (g_nonTaxBillLoader) step(QStringLiteral("LoadNonTaxBillFlag"), g_nonTaxBillLoader);

  current() = std::move(w.v);
  // The money helpers read the format from the session.
  s.MoneyFormat = current().MoneyFormat;
  // The printers go back to the session because the operator's settings may have filled in blank
  // ones.
  s.InvoicePrinter = w.InvoicePrinter;
  s.OtherPrinter = w.OtherPrinter;
}

}  // namespace his
