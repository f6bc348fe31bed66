/*
 * Writes an insurance request as request.txt and reads the client's reply.txt back into the shared
 * value set. A write looks the operation up in a table, builds its lines from the values, picks
 * the exchange folder, encodes the lines, deletes old files and renames the finished request into
 * place. That stamps requestWrittenAt, against which the polling checks measure the age of a
 * reply. The reader then checks the section, parses key and value lines into the same value set
 * and turns a bad amount into a failed reply. The values serve both directions, so what one reply
 * stored is what the next request sends. Copies of requests and replies go to a monthly log
 * folder, and a failure there never stops the exchange.
 */
#include "insurance/yb_exchange_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "insurance/yb_rules_service.h"

namespace his::insurance {

namespace {

// The request is written under exactly this name, but old files and replies are looked up in any
// letter case, so "REPLY.TXT" is found too.
const QString kRequestFile = QStringLiteral("request.txt");
const QString kReplyFile = QStringLiteral("reply.txt");

// Hospitals whose rural-cooperative replies without a branch centre get the
// default branch-centre name.
const QStringList kDefaultBranchCentreHospitals = {QStringLiteral("4301")};
const QString kDefaultBranchCentre = QStringLiteral("Tolvane新农合");

// ---- the writer's operation table ----

// What one line of a request carries.
enum class L {
  // Left out altogether for other kinds, not sent as an empty value.
  Sfzhao,      // "sfzhao=" YBRequestSfzhao, only for kind "3"
  Card,        // "cardno=" YBReplyCardNo
  Id,          // "id0000=" YBReplyId
  IdentityA,   // insurance admission identity
  IdentityB,   // insurance discharge identity
  Gsdjh,       // "gsdjh0=" WorkInjuryRegNo
  Success,     // "success=TRUE"
  Error,       // "error="
  // The one kind of line that uses both the key and the member pointer of its LineSpec.
  Value,       // key "=" a reply or request value
  AdmissionBody,  // the rest of 住院登记_住院登记
  DischargeBody,  // the rest of 出院登记_出院登记
};

// One line of a table row. The pointer names a member rather than a value, so the static table can
// be built once and still read the current value set each time a request is written. For L::Value
// it must not be null, because buildLines dereferences it unchecked.
struct LineSpec {
  L what;
  QString key;
  QString YBExchangeValues::*value = nullptr;
};

// Pairs an exchange kind with a complete section name; no prefix is added to it.
struct SectionByKind {
  QString kind;
  QString section;
};

// One operation the service can write itself. The op part describes the log label and the section
// expected back, while byKind, base and prefixed choose the section sent. The lines are written in
// the order listed here.
struct OperationRow {
  YBOperation op;
  QList<SectionByKind> byKind;  // fixed sections for some kinds
  QString base;                 // the section otherwise
  bool prefixed;                // the other section is [P base]
  QList<LineSpec> lines;
};

using V = YBExchangeValues;

// The key sent and the member it is filled from are independent: 住院登记_取消住院登记 sends YBReplyZylsh
// under "cxlsh0", while a reply's "cxlsh0" goes into YBReplyCxlsh. Check the pointer and not only
// the key when changing a row.
const QList<OperationRow>& Operations() {
  // Static, because FindRow and FindYBOperation hand out pointers into this list; it must not be
  // changed after it is built.
  static const QList<OperationRow> rows = {
      {{"门诊挂号_刷卡", "", "mzghsk", true}, {}, "mzghsk", true, {}},
      {{"住院登记_刷卡", "[rydjsk]", "rydjsk", true}, {}, "rydjsk", true, {}},
      {{"住院收费_刷卡", "[zysfsk]", "zysfsk", true}, {}, "zysfsk", true, {}},
      {{"住院费用测算_刷卡", "", "zyfycssk", false}, {}, "zyfycssk", false, {{L::Card, {}}}},
      {{"住院登记_住院登记", "[rydj]", "rydj", true},
       {{"0", "rydj"}, {"3", "rydj"}, {"1", "syrydj"}, {"2", "gsrydj"}},
       "rydj",
       true,
       {{L::IdentityA, {}},
        {L::Value, "ryrq00", &V::YBReplyRyrq},
        {L::Value, "rysj00", &V::YBReplyRysj},
        {L::AdmissionBody, {}}}},
      {{"住院登记_取消住院登记", "[rydjcx]", "rydjcx", true},
       {{"1", "syrydjcx"}, {"3", "rydjcx"}},
       "rydjcx",
       true,
       {{L::Sfzhao, {}}, {L::Card, {}}, {L::Id, {}}, {L::Value, "cxlsh0", &V::YBReplyZylsh}}},
      {{"住院收费_住院收费冲销", "[zysfcx]", "zysfcx", true},
       {{"0", "zysfcx"}, {"3", "zysfcx"}, {"1", "syzysfcx"}, {"2", "gszysfcx"}},
       "zysfcx",
       true,
       {{L::Sfzhao, {}}, {L::Card, {}}, {L::Id, {}}, {L::Value, "cxdjh0", &V::YBReplyCxdjh}}},
      {{"出院登记_出院登记", "[cydj]", "cydj", true},
       {{"0", "cydj"}, {"3", "cydj"}, {"1", "sycydj"}, {"2", "gscydj"}},
       "cydj",
       true,
       {{L::Sfzhao, {}}, {L::IdentityB, {}}, {L::DischargeBody, {}}}},
      {{"出院登记_取消出院登记", "[cydjcx]", "cydjcx", true},
       {{"1", "sycydjcx"}, {"3", "cydjcx"}},
       "cydjcx",
       true,
       {{L::Sfzhao, {}}, {L::Card, {}}, {L::Id, {}}, {L::Value, "zylsh0", &V::YBReplyZylsh}}},
      {{"工伤住院登记_刷卡", "", "gsrydjsk", false}, {}, "gsrydjsk", false, {{L::Gsdjh, {}}}},
      {{"工伤住院登记", "", "gsrydj", false},
       {},
       "gsrydj",
       false,
       {{L::Success, {}},
        {L::Error, {}},
        {L::Card, {}},
        {L::Gsdjh, {}},
        {L::Value, "ryrq00", &V::YBReplyRyrq},
        {L::Value, "rysj00", &V::YBReplyRysj},
        {L::Value, "ryksmc", &V::YBReplyRyksmc},
        {L::Value, "rylb00", &V::YBReplyRylb}}},
      {{"工伤住院登记_取消", "", "gsrydjcx", false},
       {},
       "gsrydjcx",
       false,
       {{L::Card, {}}, {L::Value, "cxlsh0", &V::YBReplyZylsh}, {L::Gsdjh, {}}}},
      {{"工伤住院费用申报_刷卡", "", "gszyfysbsk", false}, {}, "gszyfysbsk", false, {{L::Gsdjh, {}}}},
      {{"工伤住院费用申报_撤消", "", "gszyfysbcx", false},
       {},
       "gszyfysbcx",
       false,
       {{L::Card, {}}, {L::Gsdjh, {}}, {L::Value, "cxdjh0", &V::YBReplyCxdjh}}},
      {{"工伤住院收费_刷卡", "", "gszysfsk", false},
       {},
       "gszysfsk",
       false,
       {{L::Gsdjh, {}}, {L::Value, "djlsh0", &V::YBReplyDjlsh}}},
      {{"工伤住院收费", "", "gszysf", false},
       {},
       "gszysf",
       false,
       {{L::Success, {}},
        {L::Error, {}},
        {L::Card, {}},
        {L::Gsdjh, {}},
        {L::Value, "djlsh0", &V::YBReplyDjlsh},
        {L::Value, "zylsh0", &V::YBReplyZylsh},
        {L::Value, "Yyksbm", &V::YBDeptCode},
        {L::Value, "yszjhm", &V::YBDoctorIdNo}}},
      {{"工伤住院收费_冲销", "", "gszysfcx", false},
       {},
       "gszysfcx",
       false,
       {{L::Gsdjh, {}}, {L::Card, {}}, {L::Value, "cxdjh0", &V::YBReplyCxdjh}}},
      {{"工伤出院登记_刷卡", "", "gscydjsk", false}, {}, "gscydjsk", false, {{L::Gsdjh, {}}}},
      {{"工伤出院登记", "", "gscydj", false},
       {},
       "gscydj",
       false,
       {{L::Success, {}},
        {L::Error, {}},
        {L::Gsdjh, {}},
        {L::Card, {}},
        {L::Value, "zylsh0", &V::YBReplyZylsh},
        {L::Value, "cyrq00", &V::YBReplyCyrq},
        {L::Value, "cysj00", &V::YBReplyCysj}}},
      {{"工伤出院登记_取消", "", "gscydjcx", false},
       {},
       "gscydjcx",
       false,
       {{L::Card, {}}, {L::Gsdjh, {}}, {L::Value, "zylsh0", &V::YBReplyZylsh}}},
  };
  return rows;
}

// Operations whose request the calling feature writes; the reader still
// expects these sections.
struct ReplyOnly {
  // These names are not in Operations(), so WriteYBRequestFile throws for them, while
  // ExpectedYBReplySection still finds their section.
  QString name;
  QString section;
  bool prefixed;
};
// An operation moved from here to Operations() becomes writable by WriteYBRequestFile. If a name
// stood in both tables, the row in Operations() would win, since FindYBOperation looks there
// first.
const QList<ReplyOnly>& CallerWrittenOperations() {
  static const QList<ReplyOnly> rows = {
      {"住院收费_住院收费", "zysf", true},
      {"住院收费_住院收费预结算", "zysfyjs", true},
      {"住院收费_住院收费日清单", "rqdfs", true},
      {"住院病案首页", "zybasy", false},
      {"住院病案首页传送撤消", "zybasycx", false},
      {"工伤病案首页", "gszybasy", false},
      {"工伤病案首页传送撤消", "gszybasycx", false},
      {"工伤住院费用申报", "gszyfysb", false},
      {"住院收费_明细下载", "zymxxz", false},
      {"住院费用测算", "zyfycs", false},
      {"住院费用测算冲销", "zyfycscx", false},
      {"住院单病种登记", "zydbzdj", false},
      {"住院单病种冲销", "zydbzcx", false},
      {"新生儿入出院登记", "xserydj", false},
      {"新生儿入出院登记冲销", "xserydjcx", false},
      {"新生儿住院收费", "xsezysf", false},
      {"新生儿住院收费冲销", "xsezysfcx", false},
  };
  return rows;
}

// Null means that this service cannot write the operation. It may still be a known one whose
// request its caller builds.
const OperationRow* FindRow(const QString& name) {
  for (const OperationRow& r : Operations())
    if (r.op.name == name) return &r;
  return nullptr;
}

// ---- the reply keys ----

struct ReplyKey {
  // Exactly one of the two member pointers is set in each row: text for values stored as they
  // come, money for values that must pass ReplyAmount.
  QString key;
  // True accepts the key in any letter case, so "gsjjzf" matches GSJJZF. Otherwise the case must
  // match exactly.
  bool anyCase;
  QString V::*text;
  Money V::*money;
};

// Keys that hospitals configure are not listed here: ParseYBReplyLine matches those separately
// against the settings, and one reply line may fill both a member from this table and a configured
// slot.
const QList<ReplyKey>& ReplyKeys() {
  static const QList<ReplyKey> keys = {
      {"success", false, &V::YBReplySuccess, nullptr},
      {"error", false, &V::YBReplyError, nullptr},
      {"cardno", false, &V::YBReplyCardNo, nullptr},
      {"id0000", false, &V::YBReplyId, nullptr},
      {"xming0", false, &V::YBReplyName, nullptr},
      {"xbie00", false, &V::YBReplySex, nullptr},
      {"brnl00", false, &V::YBReplyAge, nullptr},
      {"dwmc00", false, &V::YBReplyEmployer, nullptr},
      {"icztmc", false, &V::YBReplyCardState, nullptr},
      {"gzztmc", false, &V::YBReplyWorkStatus, nullptr},
      {"dqmc00", false, &V::YBReplyDqmc, nullptr},
      {"fzxmc0", false, &V::YBReplyBranchCentre, nullptr},
      {"xzqh00", false, &V::YBReplyXzqh, nullptr},
      {"valid0", false, &V::YBReplyValid, nullptr},
      {"grzhye", false, &V::YBReplyAccountBalance, nullptr},
      {"cxlsh0", false, &V::YBReplyCxlsh, nullptr},
      {"sfrq00", false, &V::YBReplySfrq, nullptr},
      {"sfsj00", false, &V::YBReplySfsj, nullptr},
      {"cxdjh0", false, &V::YBReplyCxdjh, nullptr},
      {"cfxms0", false, &V::YBReplyCfxms, nullptr},
      {"djlsh0", false, &V::YBReplyDjlsh, nullptr},
      {"bckbcs", false, &V::YBReplyBckbcs, nullptr},
      {"ryrq00", false, &V::YBReplyRyrq, nullptr},
      {"rysj00", false, &V::YBReplyRysj, nullptr},
      {"ryksmc", false, &V::YBReplyRyksmc, nullptr},
      {"rylb00", false, &V::YBReplyRylb, nullptr},
      {"zylsh0", false, &V::YBReplyZylsh, nullptr},
      {"cyrq00", false, &V::YBReplyCyrq, nullptr},
      {"cysj00", false, &V::YBReplyCysj, nullptr},
      {"bndjyy", false, &V::YBReplyBndjyy, nullptr},
      {"ptbcts", false, &V::YBReplyPtbcts, nullptr},
      {"crbcts", false, &V::YBReplyCrbcts, nullptr},
      {"fsrq00", false, &V::YBReplyFsrq, nullptr},
      {"fssj00", false, &V::YBReplyFssj, nullptr},
      {"jspc00", false, &V::YBReplyJspc, nullptr},
      {"gsdjh0", false, &V::WorkInjuryRegNo, nullptr},
      {"bjjbie", false, &V::YBReplyBjjbie, nullptr},
      {"csrq00", false, &V::YBReplyCsrq, nullptr},
      {"dbzbm0", false, &V::YBReplyDbzbm, nullptr},
      {"dblb00", false, &V::YBReplyDblb, nullptr},
      {"dblbmc", false, &V::YBReplyDblbmc, nullptr},
      {"zhzfe0", false, nullptr, &V::YBReplyZhzfe},
      {"grzfe0", false, nullptr, &V::YBReplyGrzfe},
      {"jjzfe0", false, nullptr, &V::YBReplyJjzfe},
      {"bcbxf0", false, nullptr, &V::YBReplyBcbxf},
      {"dbzhzf", false, nullptr, &V::YBReplyDbzhzf},
      {"dbgrzf", false, nullptr, &V::YBReplyDbgrzf},
      {"dbjjzf", false, nullptr, &V::YBReplyDbjjzf},
      {"GSJJZF", true, nullptr, &V::YBReplyGsjjzf},
      {"GSZFJE", true, nullptr, &V::YBReplyGszfje},
      {"FGSFY0", true, nullptr, &V::YBReplyFgsfy},
      {"bjjjzf", false, nullptr, &V::YBReplyBjjjzf},
      {"gwybz0", false, nullptr, &V::YBReplyGwybz},
      {"SYBXZF", true, nullptr, &V::YBReplySybxzf},
      {"FYBFY0", true, nullptr, &V::YBReplyFybfy},
      {"ylzfje", false, nullptr, &V::YBReplyYlzfje},
      {"cfdxje", false, nullptr, &V::YBReplyCfdxje},
      {"sbzfe0", false, nullptr, &V::YBReplySbzfe},
      {"bjzfe0", false, nullptr, &V::YBReplyBjzfe},
      {"MXZJE0", true, nullptr, &V::YBReplyMxzje},
  };
  return keys;
}

// A reply number: blank or malformed gives 0.
Money ReplyMoney(const QString& text) { return Money::fromDouble(StrToFloatOrZero(text)); }

// A reply amount of a key: blank is 0; anything else must be a plain decimal
// number the money columns hold ("12,5x", "1e309" or twenty digits are none).
std::optional<Money> ReplyAmount(const QString& text) {
  // No value at all is returned for a bad number, which lets the caller tell it from a real zero.
  // "12.", ".5" and "-3.20" pass the pattern; "1,000" and "1e3" do not.
  const QString t = text.trimmed();
  if (t.isEmpty()) return Money();
  static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  if (!plain.match(t).hasMatch()) return std::nullopt;
  const std::optional<Money> m = Money::parse(t);
  // A well-formed number can still be too large for the money columns, so the range is checked
  // after the pattern.
  if (!m || !m->fitsColumn()) return std::nullopt;
  return m;
}

// A file of the folder whose name matches in any case (the peers' file
// system does not tell cases apart); empty when there is none.
QString FindAnyCase(const QString& folder, const QString& name) {
  // An exchange folder that is not configured simply holds no file. Without this test an empty
  // path would make QDir look in the program's current directory.
  if (folder.trimmed().isEmpty()) return {};
  const QDir dir(folder);
  if (!dir.exists()) return {};
  const QString exact = dir.filePath(name);
  // The exact name is tried first, which spares listing the folder on most polls and decides the
  // choice when the name exists in several spellings.
  if (QFileInfo(exact).isFile()) return exact;
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  return {};
}

// Every entry of the folder with that name in any case, files or not: each
// must go before a request is written.
QStringList EntriesAnyCase(const QString& folder, const QString& name) {
  // A list and not one path, because a case-sensitive file system can hold "reply.txt" and
  // "Reply.txt" side by side, and either could later be picked up as the reply.
  QStringList l;
  if (folder.trimmed().isEmpty()) return l;
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) l << dir.filePath(entry);
  return l;
}

// Accepts CR LF and plain LF line ends. A text that ends with a line break gives one empty last
// element, which the reader takes as the end of the key lines.
QStringList SplitLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split('\n');
}

// A code page name that Qt does not know falls back to UTF-8, so the ASCII section and keys can
// still be read.
QString DecodeText(const QByteArray& data, const QByteArray& codePage) {
  QStringDecoder dec(codePage.constData());
  if (!dec.isValid()) return QString::fromUtf8(data);
  return dec(data);
}

// An existing folder counts as success, so this can be called before every write.
bool MakeOneLevel(const QString& folder) {
  const QDir dir(folder);
  if (dir.exists()) return true;
  return QDir().mkdir(folder);  // one level: the parent must exist
}

}  // namespace

// The pointer returned refers to static storage and stays valid for the whole run. Null means the
// name is in neither table.
const YBOperation* FindYBOperation(const QString& name) {
  if (const OperationRow* r = FindRow(name)) return &r->op;
  // Built once on the first call, after the search of the writer's table has failed. The log label
  // stays empty for these operations.
  static QList<YBOperation> others = [] {
    QList<YBOperation> l;
    for (const ReplyOnly& r : CallerWrittenOperations()) l.append({r.name, {}, r.section, r.prefixed});
    return l;
  }();
  for (const YBOperation& o : others)
    if (o.name == name) return &o;
  return nullptr;
}

QStringList YBWriterOperations() {
  QStringList l;
  for (const OperationRow& r : Operations()) l << r.op.name;
  return l;
}

// With interface kind "sy", 住院登记_住院登记 gives "[syrydj]"; 工伤住院登记 is not prefixed and stays
// "[gsrydj]". A name in neither table becomes its own section, which also lets a caller pass a
// bare section name.
QString ExpectedYBReplySection(const QString& operation, const QString& interfaceKind) {
  const YBOperation* op = FindYBOperation(operation);
  if (!op) return "[" + operation + "]";
  return "[" + (op->replyPrefixed ? interfaceKind : QString()) + op->replySection + "]";
}


YBExchangeService::YBExchangeService(Database& db, const YBExchangeSettings& settings, YBExchangeValues& values,
                                     const YBExchangeAsker& asker)
    : db_(db), s_(settings), v_(values), ask_(asker) {}

// Rural-cooperative patients are recognised by a card number equal to the id, which is how
// ReadYBReplyFile and the rural prompt leave them. The comparison is untrimmed, and two empty
// texts count as equal.
bool YBExchangeService::isRural(const QString& flag) const {
  return v_.YBReplyCardNo == v_.YBReplyId || flag == "1";
}

QString YBExchangeService::section(const QString& prefixP, const QString& name) const {
  return "[" + prefixP + name + "]";
}

// Finds the prefix used when the settings name no interface kind. Two parameters switch it off
// before any query. With a card number the category comes from the database; without one it is the
// YBReplyRylb already in the value set.
QString YBExchangeService::ComputeSectionPrefix(const QString& stayId) {
  if (s_.paramSFQZGSYB) return {};
  if (s_.paramGSSYJKQY == "N") return {};
  QString category = v_.YBReplyRylb;
  if (!v_.YBReplyCardNo.trimmed().isEmpty()) {
    // Once a card number is present the database result replaces the value set's category, even
    // when no row is found. The category is then empty and the section gets no prefix.
    QVariant r;
    if (!stayId.trimmed().isEmpty()) {
      r = db_.scalar("select RYLB00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stayId.trimmed()}});
    } else {
      // Without a stay id the newest stay of the card's holder decides, taking the highest ZYID00
      // as the newest.
      r = db_.scalar(
          "select A.RYLB00 from ZY_BRXXB0 A, BM_BRXXB0 B where A.BRID00 = B.BRID00 and B.YBKH00 = :lvYBKH00 "
          "order by A.ZYID00 desc limit 1",
          {{":lvYBKH00", v_.YBReplyCardNo.trimmed()}});
    }
    category = r.toString();
  }
  const QString c = category.trimmed();
  // All three categories share the one prefix, so "rydjsk" is sent as "[syrydjsk]".
  // ReadYBReplyFile removes the same two letters again when no interface kind is configured.
  return (c == "工伤" || c == "生育" || c == "生育实时刷卡住院") ? QStringLiteral("sy") : QString();
}

// Identity lines of an admission. A rural patient is sent by id, or by card, id and name when
// paramXNHBRSFCSICKH is "Y", followed by a stay number that is made different after each
// settlement.
void YBExchangeService::appendIdentityA(QStringList& l, const QString& stayId, bool rural) {
  if (!rural) {
    l << "cardno=" + v_.YBReplyCardNo;
    return;
  }
  if (s_.paramXNHBRSFCSICKH != "Y") {
    l << "id0000=" + v_.YBReplyId;
  } else {
    l << "cardno=" + v_.YBReplyCardNo << "id0000=" + v_.YBReplyId << "yy_xming0=" + v_.YBReplyName;
  }
  // The sign of each settlement total is summed, so a reversal with a negative total cancels its
  // settlement: two settlements and one reversal give 1. Rows without a YBCYRQ date or a YBZYH0
  // number are not counted.
  const QVariant n = db_.scalar(
      "SELECT nvl(sum(sign(hjje00)),0) CYJZJL FROM ZY_JZB000 WHERE zyid00=:lvZyid and "
      "nvl(YBCYRQ,'20991231')<>'20991231' and nvl(YBZYH0,'0')<>'0'",
      {{":lvZyid", stayId.trimmed().isEmpty() ? QVariant(0) : QVariant(stayId.trimmed())}});
  const QString count = QString::number(qRound64(n.toDouble()));
  // Stay 12345 is sent as "12345" while the count is 0 and as "12345_1" when it is 1, so that an
  // admission after an interim settlement carries a new number.
  l << "yy_zylsh0=" + stayId + (count != "0" ? "_" + count : QString());
}

// Identity lines of a discharge. Unlike an admission, a rural patient's discharge also carries the
// disease code and the amounts of the latest settlement that has item lines.
void YBExchangeService::appendIdentityB(QStringList& l, const QString& stayId, bool rural) {
  if (!rural) {
    l << "cardno=" + v_.YBReplyCardNo;
    return;
  }
  const QVariant stay = stayId.trimmed().isEmpty() ? QVariant(0) : QVariant(stayId.trimmed());
  // The diagnosis is looked up only when the caller has set none. The result is kept in the value
  // set and used by later requests until ClearYBReplyFields empties it.
  if (v_.YBDiagCode.isEmpty() && (s_.paramXNHCSLX == "Y" || s_.paramXNHCSLX == "YN")) {
    // The decode sorts category '3' as '0', which puts such a diagnosis ahead of categories '1'
    // and '2'.
    v_.YBDiagCode = db_.scalar(" select ZDM000 from BQ_BRZDXX where ZYID00=:lvZyid "
                               "order by decode(ZDLB00,'3','0',ZDLB00) limit 1",
                               {{":lvZyid", stay}})
                        .toString()
                        .trimmed();
  }
  if (!v_.YBDiagCode.isEmpty()) l << "bqbm00=" + GetYBDiseaseCode(db_, v_.YBDiagCode, "0", 0);
  if (s_.paramXNHBRSFCSICKH != "Y") {
    l << "id0000=" + v_.YBReplyId;
  } else {
    l << "cardno=" + v_.YBReplyCardNo << "id0000=" + v_.YBReplyId << "yy_xming0=" + v_.YBReplyName;
  }
  // Only the settlement with the highest jzdh00 among those with a positive cfxms0 is sent. When
  // there is none the three lines are left out, not sent as zeros.
  QSqlQuery q = db_.select(
      " select tcjjzf,cfxms0,bcbxf0 from zy_jzb000 where zyid00=:lvZyid and nvl(cfxms0,0)>0 "
      "order by jzdh00 desc limit 1",
      {{":lvZyid", stay}});
  if (q.next()) {
    l << "bcbxf0=" + Money::fromVariant(q.value("bcbxf0")).toString(2)
      << "jjzfe0=" + Money::fromVariant(q.value("tcjjzf")).toString(2)
      << "cfxms0=" + QString::number(qRound64(q.value("cfxms0").toDouble()));
  }
}

// Writes cyrq00 and cysj00 and hands the actual discharge date and time back, because the caller
// sends those further down, after other lines.
void YBExchangeService::appendDischargeDates(QStringList& l, const QString& stayId, const QString& flag,
                                             bool rural, QString* actualDate, QString* actualTime) {
  QString regDate, regTime, outDate, outTime;
  bool hasRow = false;
  {
    QSqlQuery q = db_.select("select CYDJRQ, CYDJSJ, SJCYRQ, SJCYSJ from ZY_BRXXB0 where ZYID00 = :lvZYID00",
                             {{":lvZYID00", stayId.trimmed().isEmpty() ? QVariant(0) : QVariant(stayId.trimmed())}});
    if (q.next()) {
      hasRow = true;
      // The server's clock fills the gaps, so all workstations send the same day whatever their
      // own clocks say.
      const QDateTime now = db_.serverNow();
      const QVariant d = q.value(0);
      regDate = d.isNull() ? QString() : d.toString().trimmed();
      // "20991231" marks a stay not yet discharged and is replaced by today's date. A null date
      // stays empty instead, which later makes the values set by the caller the ones that are
      // sent.
      if (regDate == "20991231") regDate = now.toString("yyyyMMdd");
      regTime = q.value(1).isNull() || q.value(1).toString().trimmed().isEmpty() ? now.toString("HH:mm:ss")
                                                                                   : q.value(1).toString().trimmed();
      outDate = q.value(2).toString().trimmed();
      outTime = q.value(3).toString().trimmed();
    }
  }
  // Takes hours and minutes by position, so "14:05:30" becomes "1405". The text must have
  // two-digit hours and one separator character.
  auto hhmm = [](const QString& t) { return t.mid(0, 2) + t.mid(3, 2); };
  const QString Q = s_.paramNHBRSFFSCYDJRQ.toUpper();
  bool useStay = false;
  // "Y" uses the stay's registered date for rural patients, "Q" for requests whose flag is not
  // "1", and "M" for everyone. "Q" looks at the flag alone, not at the card number as isRural
  // does. Another setting, a missing stay or an empty date falls back to the value set.
  if ((Q == "Y" || Q == "Q" || Q == "M") && hasRow && !regDate.isEmpty()) {
    useStay = (Q == "Y" && rural) || (Q == "Q" && flag != "1") || Q == "M";
  }
  if (useStay) {
    l << "cyrq00=" + regDate << "cysj00=" + hhmm(regTime);
  } else {
    // These go out exactly as the value set holds them; the HHMM shortening applies only to times
    // read from the stay.
    l << "cyrq00=" + v_.YBReplyCyrq << "cysj00=" + v_.YBReplyCysj;
  }
  // An actual discharge that has not happened is sent empty with its time.
  const bool none = outDate.isEmpty() || outDate == "20991231";
  *actualDate = none ? QString() : outDate;
  *actualTime = none ? QString() : hhmm(outTime);
}

// An empty or non-numeric stay id is passed on as 0.
QString YBExchangeService::admissionCategoryCode(const QString& name, const QString& stayId) {
  return GetStayYBAdmissionCategoryCode(db_, s_, v_, name, stayId.trimmed().toLongLong());
}

QString YBExchangeService::dischargeOutcomeCode(const QString& stayId) {
  return GetStayDischargeOutcomeCode(db_, stayId.trimmed().toLongLong());
}

// Turns a table row into the finished request lines without writing any file. It does change state
// in one case: appendIdentityB may store a diagnosis code in the value set.
QStringList YBExchangeService::buildLines(const QString& operation, const QString& stayId, const QString& flag,
                                          const QString& kind, const QString& prefixS, bool* known) {
  const OperationRow* row = FindRow(operation);
  *known = row != nullptr;
  if (!row) return {};
  // A configured interface kind wins over the prefix computed from the patient's category.
  const QString P = s_.interfaceKind.isEmpty() ? prefixS : s_.interfaceKind;
  QString sec;
  // A section listed for the kind is final and ignores the prefix: kind "2" of 住院登记_住院登记 is always
  // "[gsrydj]". A kind that is not listed, such as "2" for 住院登记_取消住院登记, gets the prefix and the
  // base name.
  for (const SectionByKind& k : row->byKind)
    if (k.kind == kind) sec = "[" + k.section + "]";
  if (sec.isEmpty()) sec = row->prefixed ? section(P, row->base) : section(QString(), row->base);
  QStringList l{sec, QStringLiteral("request=TRUE")};
  const bool rural = isRural(flag);
  for (const LineSpec& spec : row->lines) {
    switch (spec.what) {
      case L::Sfzhao:
        if (kind == kKindThirdFolder) l << "sfzhao=" + v_.YBRequestSfzhao;
        break;
      case L::Card: l << "cardno=" + v_.YBReplyCardNo; break;
      case L::Id: l << "id0000=" + v_.YBReplyId; break;
      case L::IdentityA: appendIdentityA(l, stayId, rural); break;
      case L::IdentityB: appendIdentityB(l, stayId, rural); break;
      case L::Gsdjh: l << "gsdjh0=" + v_.WorkInjuryRegNo; break;
      case L::Success: l << QStringLiteral("success=TRUE"); break;
      case L::Error: l << QStringLiteral("error="); break;
      case L::Value: l << spec.key + "=" + v_.*spec.value; break;
      case L::AdmissionBody:
        if (s_.paramYBSFFSGHKSBM == "Y") l << "Yyksbm=" + v_.YBDeptCode;
        if (v_.YBSendDeptInfo) l << "ksbm00=" + v_.YBDeptCode;
        // The limit of 10 counts bytes in the exchange code page, not characters; in GBK that is
        // five Chinese characters.
        l << "ryksmc=" + CutToBytes(v_.YBReplyRyksmc, 10, s_.codePage);
        l << "rylb00=" + admissionCategoryCode(v_.YBReplyRylb, stayId);
        if (v_.YBSendDeptInfo) l << "zyqsrq=" + v_.YBRequestZyqsrq << "zyjzrq=" + v_.YBRequestZyjzrq;
        if (rural && !v_.YBRequestCslx.isEmpty()) l << "cslx00=" + v_.YBRequestCslx;
        if (s_.paramRYDJSFFSZDBM == "Y")
          l << "bqbm01=" + v_.YBRequestBqbm01 << "bqbm02=" + v_.YBRequestBqbm02 << "bqbm03=" + v_.YBRequestBqbm03;
        break;
      case L::DischargeBody: {
        // For the third folder the serial comes from a value the caller sets, not from the last
        // reply.
        l << "zylsh0=" + (kind == kKindThirdFolder ? v_.YBRequestThirdZylsh : v_.YBReplyZylsh);
        QString actualDate, actualTime;
        // Called in the middle of the body because it appends cyrq00 and cysj00 at this place,
        // while the actual dates it returns are sent last.
        appendDischargeDates(l, stayId, flag, rural, &actualDate, &actualTime);
        l << "cyztlx=" + v_.YBRequestCyztlx << "cyzd00=" + v_.YBRequestCyzd << "zycwh0=" + v_.YBRequestZycwh;
        if (s_.paramYBSFFSGHKSBM == "Y") l << "Yyksbm=" + v_.YBDeptCode;
        if (v_.YBSendDeptInfo) l << "ksbm00=" + v_.YBDeptCode << "cyzt00=" + dischargeOutcomeCode(stayId);
        l << "sjcyrq=" + actualDate << "sjcysj=" + actualTime;
        break;
      }
    }
  }
  return l;
}

bool YBExchangeService::WriteYBRequestFile(const QString& operation, const QString& stayId, const QString& ruralFlag,
                                           const QString& kind) {
  // An unknown name is a programming error and is thrown. Everything that an operator or
  // administrator can put right is shown as a notice and returns false.
  if (!FindRow(operation)) throw std::invalid_argument(("unknown insurance operation " + operation).toStdString());
  if (!MakeOneLevel(s_.ybDir)) {
    ask_.notice("提示", "医保交换文件的目录" + s_.ybDir + "创建不成功,请与系统管理员联系!");
    return false;
  }
  // The second folder is optional, and the two settings may point to the same one.
  if (!s_.nhDir.isEmpty() && s_.nhDir != s_.ybDir && !MakeOneLevel(s_.nhDir)) {
    ask_.notice("提示", "农合医疗交换文件的目录" + s_.nhDir + "创建不成功,请与系统管理员联系!");
    return false;
  }
  // Section and lines are settled before the rural question below. What the operator enters there
  // adds lines at the end but no longer changes the section.
  const QString prefixS = ComputeSectionPrefix(stayId);
  bool known = false;
  QStringList lines = buildLines(operation, stayId, ruralFlag, kind, prefixS, &known);
  // Kind "3" without a configured third folder is handled like the ordinary kinds. ReplyFile
  // applies the same test, so the reply is looked for where the request went.
  const bool thirdFolder = kind == kKindThirdFolder && !s_.bjDir.trimmed().isEmpty();
  QString folder;
  // The question stands last in the condition, so it appears only for a swipe, with a rural folder
  // set, paramSFXMYBJK "N" and no work-injury number. The answer "no" goes on to the folder choice
  // below.
  if (operation.contains("刷卡") && !s_.nhDir.isEmpty() && s_.paramSFXMYBJK == "N" &&
      v_.WorkInjuryRegNo.isEmpty() && ask_.askYesNo("是农村合作医疗病人吗？", "询问")) {
    const QString prompt = QStringLiteral("请输入该合作医疗病人的医疗证号:");
    if (s_.paramXNHCSLX != "Y") {
      QString id;
      ask_.input(prompt, QString(), &id);
      v_.YBReplyId = id;
    } else {
      QString result;
      ask_.choice(prompt, "传明细", "实时结算", &result);
      // The result holds the number before the first semicolon and the chosen mode after it:
      // "3501;传明细" gives id 3501 and "M", and any other mode gives "S".
      v_.YBReplyId = result.section(';', 0, 0);
      v_.YBRequestCslx = result.contains("传明细") ? "M" : "S";
    }
    // With no number entered, no identity lines are added, but the request still goes to the rural
    // folder.
    if (!v_.YBReplyId.isEmpty()) {
      if (s_.paramXNHBRSFCSICKH != "Y") {
        lines << "id0000=" + v_.YBReplyId;
      } else {
        // The number is sent as both card number and id, the equality by which rural patients are
        // recognised elsewhere.
        lines << "cardno=" + v_.YBReplyId << "id0000=" + v_.YBReplyId;
        QString name;
        ask_.input("请输入该合作医疗病人姓名:", s_.paramNHBRSFMRXM == "Y" ? v_.YBRuralNameDefault : QString(), &name);
        v_.YBReplyName = name;
        lines << "yy_xming0=" + name;
        // The suggested name serves for one prompt only, so that it is not offered for the next
        // patient.
        v_.YBRuralNameDefault.clear();
      }
    }
    folder = thirdFolder ? s_.bjDir : s_.nhDir;
  } else if (thirdFolder) {
    folder = s_.bjDir;
  } else if ((v_.YBReplyCardNo != v_.YBReplyId && ruralFlag != "1") || v_.YBReplyId.isEmpty() ||
             v_.YBReplyId == "0") {
    folder = s_.ybDir;
  } else {
    folder = s_.nhDir;
  }
  if (!SaveRequest(lines, folder)) return false;
  // Logged only after the request has been written, so a refused request leaves no log entry.
  if (s_.paramYBBRCYJSSFBCWJ == "Y") {
    const YBOperation* op = FindYBOperation(operation);
    LogYBRequest(lines, s_.ybDir, op && !op->logLabel.isEmpty() ? op->logLabel : operation, QString(),
                 v_.YBReplyName);
  }
  return true;
}

// All lines are encoded before any file is touched, so a refused value leaves the files of the
// previous cycle in place.
bool YBExchangeService::SaveRequest(const QStringList& lines, const QString& folder) {
  const std::optional<QByteArray> data = EncodeRequestLines(lines);
  return data && WriteRequest({*data}, folder);
}

// For large uploads whose item lines are already encoded. That middle part is not checked here: it
// must already be in the exchange code page, with a CR LF after each line. The chunks are only
// views, so head and tail must live until WriteRequest returns.
bool YBExchangeService::SaveRequest(const YBRequestParts& request, const QString& folder) {
  const std::optional<QByteArray> head = EncodeRequestLines(request.head);
  if (!head) return false;
  const std::optional<QByteArray> tail = EncodeRequestLines(request.tail);
  if (!tail) return false;
  // The item lines (megabytes on a long stay) go to the file as they are,
  // never copied behind the head first.
  return WriteRequest({*head, request.encoded, *tail}, folder);
}

// Returns the bytes of all lines, each ended by CR LF, or nothing after showing which value was
// refused. The quick ways come first, and the slow loop at the end runs only when they gave no
// result.
std::optional<QByteArray> YBExchangeService::EncodeRequestLines(const QStringList& lines) {
  // A value that would change the file's shape or come out altered is refused.
  // The whole file is encoded in one go (a charge upload has tens of
  // thousands of lines); only a file that does not come out whole is looked
  // at line by line for the value to name.
  QByteArray data;
  // A line break inside a value would start a new line in the file and could pass for another key
  // or section.
  bool oneLinePerLine = true;
  qsizetype size = 0;
  for (const QString& line : lines) {
    // Looked at whole, without a branch a character: most lines are a few
    // characters long.
    const char16_t* p = reinterpret_cast<const char16_t*>(line.utf16());
    bool breaks = false;
    for (qsizetype i = 0, n = line.size(); i < n; ++i) breaks |= (p[i] == u'\r') | (p[i] == u'\n');
    if (breaks) {
      oneLinePerLine = false;
      break;
    }
    // The 2 stands for the CR LF of each line.
    size += line.size() + 2;
  }
  std::optional<QByteArray> whole;
  if (oneLinePerLine && EncodesCharacterByCharacter(s_.codePage)) {
    // Written in place into room for the longest bytes the lines may take.
    CodePageEncoder enc(s_.codePage);
    // Four bytes are reserved for each UTF-16 unit, line ends included: "cardno=1" counts 8 + 2
    // and gets 40 bytes. Write has no limit of its own here, so a code page needing more per unit
    // would run past the buffer.
    QByteArray bytes(4 * size, Qt::Uninitialized);
    char* at = bytes.data();
    for (const QString& line : lines) {
      // Write gives the position after the bytes it stored, or null for a line it cannot encode.
      // The null then leaves the whole result empty, and the steps below decide.
      if (!(at = enc.Write(line, at))) break;
      *at++ = '\r';
      *at++ = '\n';
    }
    if (at) {
      bytes.truncate(at - bytes.constData());
      whole = std::move(bytes);
    }
  }
  // Used for code pages that cannot be written character by character, and as a second try after
  // the quick way gave up.
  if (oneLinePerLine && !whole) {
    QString text;
    text.reserve(size);
    for (const QString& line : lines) text.append(line).append(QLatin1String("\r\n"));
    whole = EncodeExactly(text, s_.codePage);
  }
  if (whole) data = *whole;
  // With a complete result the loop runs over an empty list. Otherwise it stops at the first bad
  // line, and only the part after "=" is shown to the operator.
  for (const QString& line : whole ? QStringList() : lines) {
    const int eq = line.indexOf('=');
    const QString value = eq >= 0 ? line.mid(eq + 1) : line;
    if (line.contains('\r') || line.contains('\n')) {
      ask_.notice("提示", "医保请求的值“" + value.simplified() + "”含有换行,不能写入医保交换文件,医保请求未生成!");
      return std::nullopt;
    }
    const std::optional<QByteArray> bytes = EncodeExactly(line, s_.codePage);
    if (!bytes) {
      ask_.notice("提示", "医保请求的值“" + value + "”含有医保交换文件的字符集(" + QString::fromLatin1(s_.codePage) +
                              ")不能表示的字符,医保请求未生成!");
      return std::nullopt;
    }
    data += *bytes + "\r\n";
  }
  return data;
}

// Clears the old files, writes the chunks in order and starts the cycle. On failure
// requestWrittenAt keeps its earlier value, so a caller must not go on to wait for a reply.
bool YBExchangeService::WriteRequest(std::initializer_list<QByteArrayView> chunks, const QString& folder) {
  // Old files of every folder go first: a reply left from an earlier cycle
  // must never be taken for this one's.
  for (const QString& dir : {s_.ybDir, s_.nhDir, s_.bjDir}) {
    for (const QString& name : {kReplyFile, kRequestFile}) {
      for (const QString& path : EntriesAnyCase(dir, name)) {
        // A directory of that name is listed as well but cannot be removed as a file, so it leads
        // to this refusal instead of being passed over.
        if (!QFile::remove(path)) {
          ask_.notice("提示", "医保交换文件" + QDir::toNativeSeparators(path) +
                                  "无法删除,医保请求未生成!请关闭占用该文件的程序后重试。");
          return false;
        }
      }
    }
  }
  // Checked after the old files are gone, so this refusal still leaves no earlier reply behind.
  if (folder.trimmed().isEmpty() || !QDir(folder).exists()) {
    ask_.notice("提示", "医保交换文件的目录" + folder + "不存在,医保请求未生成!");
    return false;
  }
  const QString path = QDir(folder).filePath(kRequestFile);
  // Written beside the target and renamed over it, so the insurer's client
  // never takes up half a request; not synced to the disk first, which took
  // longer than the rest of a long stay's write: the client reads the file
  // at once, and one lost to a power cut is simply asked for again. Created
  // new as the request itself would be (same permissions), under a name of
  // this write alone.
  QFile f(QStringLiteral("%1.%2.%3.tmp")
              .arg(path)
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
  // NewOnly fails when the name already exists. The result is kept in its own variable because a
  // file that this write did not create must not be removed in the clean-up.
  const bool created = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
  bool written = created;
  for (const QByteArrayView chunk : chunks)
    written = written && f.write(chunk.data(), chunk.size()) == chunk.size();
  // Data still in the buffer may fail to reach the file, on a full disk for instance. The flush
  // brings that out before the rename.
  written = written && f.flush();
  if (f.isOpen()) f.close();
  // The file is closed before this point, since Windows does not rename a file that is open in the
  // usual way. The overload with an error code reports failure without throwing, so the clean-up
  // below still runs.
  if (written) {
    std::error_code renamed;
    std::filesystem::rename(std::filesystem::path(f.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), renamed);
    written = !renamed;
  }
  if (!written) {
    // Nothing half written is left behind.
    if (created) f.remove();
    ask_.notice("提示", "医保交换文件" + QDir::toNativeSeparators(path) + "写入不成功,医保请求未生成!");
    return false;
  }
  // The time is read from the file and not from this computer's clock. It is compared with the
  // reply's file time, and on a shared folder the two machines' clocks may differ.
  v_.requestWrittenAt = QFileInfo(path).lastModified();
  return true;
}

// The third folder is searched alone when it applies. Otherwise a reply in the ordinary folder
// wins over one in the rural folder; WriteRequest empties all folders first, so normally only one
// exists.
QString YBExchangeService::ReplyFile(const QString& kind) const {
  if (kind == kKindThirdFolder && !s_.bjDir.trimmed().isEmpty()) return FindAnyCase(s_.bjDir, kReplyFile);
  const QString yb = FindAnyCase(s_.ybDir, kReplyFile);
  if (!yb.isEmpty()) return yb;
  return FindAnyCase(s_.nhDir, kReplyFile);
}

// Asked again at each poll, so every doubtful state just means "not yet". The operation is not
// looked at: a reply of another section counts as ready here and is turned down by
// ReadYBReplyFile.
bool YBExchangeService::IsYBReplyReady(const QString&, const QString& kind) {
  const QString path = ReplyFile(kind);
  if (path.isEmpty()) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // A reply written before this cycle's request belongs to an earlier cycle.
  if (v_.requestWrittenAt.isValid() && QFileInfo(path).lastModified() < v_.requestWrittenAt) return false;
  const QByteArray data = f.read(64 * 1024);
  // Line 2 must be complete (its line end written) before it counts.
  const int end1 = data.indexOf('\n');
  if (end1 < 0) return false;
  const int end2 = data.indexOf('\n', end1 + 1);
  if (end2 < 0) return false;
  const QString line2 = DecodeText(data.mid(end1 + 1, end2 - end1 - 1), s_.codePage);
  const int eq = line2.indexOf('=');
  if (eq < 0) return false;
  // Anything before "=" is accepted, but the value must be "TRUE" in capitals: "reply=TRUE" is
  // ready, "reply=true" is not.
  return line2.mid(eq + 1).trimmed() == "TRUE";
}

// Gives a text only for a reply of this cycle that has lain unchanged for at least replyWaitMs and
// still is not ready. An empty result means that waiting may go on.
QString YBExchangeService::UnreadableYBReply(const QString& kind) {
  const QString path = ReplyFile(kind);
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  if (v_.requestWrittenAt.isValid() && info.lastModified() < v_.requestWrittenAt) return {};
  // The age counts from the last change of the file, so a client that is still writing starts the
  // time anew with each write.
  if (info.lastModified().msecsTo(QDateTime::currentDateTime()) < s_.replyWaitMs) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.read(64 * 1024);
  bool text = true;
  for (const char c : data) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters other than CR, LF and tab do not occur in a text reply. Bytes of 0x80 and
    // above are allowed, since Chinese characters need them.
    if (u < 0x20 && c != '\r' && c != '\n' && c != '\t') text = false;
  }
  // A complete readiness line that is not "TRUE" ("reply=FALSE") is the
  // peer's "not yet", but no more than the others once the wait is over.
  const int end1 = data.indexOf('\n');
  // Without two line ends the second line may be cut off, so it is treated as missing.
  const int end2 = end1 < 0 ? -1 : data.indexOf('\n', end1 + 1);
  const QByteArray line2 = end2 > 0 ? data.mid(end1 + 1, end2 - end1 - 1).trimmed() : QByteArray();
  const bool readinessLine = line2.contains('=');
  if (text && readinessLine && line2.mid(line2.indexOf('=') + 1).trimmed() == "TRUE") return {};  // ready: it is read
  QString why;
  if (data.isEmpty()) why = QStringLiteral("是空的");
  else if (!text) why = QStringLiteral("不是文本");
  else if (readinessLine) why = QStringLiteral("没有完成(") + DecodeText(line2, s_.codePage) + QLatin1Char(')');
  else why = QStringLiteral("不完整");
  // Milliseconds are rounded up to whole seconds and never shown as 0: 2500 gives (2500 + 999) /
  // 1000 = 3.
  return "医保接口返回文件" + QDir::toNativeSeparators(path) + why + ",等待" +
         QString::number(qMax(1, (s_.replyWaitMs + 999) / 1000)) + "秒后仍无法读取,本次操作失败！";
}

// Starts from a default set and copies back what must survive. A member newly added to
// YBExchangeValues is therefore reset unless a line is added here.
void YBExchangeService::ClearYBReplyFields() {
  YBExchangeValues fresh;
  // Values the exchange keeps between cycles.
  fresh.YBReplyCxlsh = v_.YBReplyCxlsh;
  fresh.YBReplyFsrq = v_.YBReplyFsrq;
  fresh.YBReplyFssj = v_.YBReplyFssj;
  fresh.YBReplyJspc = v_.YBReplyJspc;
  fresh.WorkInjuryRegNo = v_.WorkInjuryRegNo;
  fresh.YBReplyGsjjzf = v_.YBReplyGsjjzf;
  fresh.YBReplyGszfje = v_.YBReplyGszfje;
  fresh.YBReplyFgsfy = v_.YBReplyFgsfy;
  fresh.YBRemarks = v_.YBRemarks;
  // The callers' request values, except the diagnosis code.
  fresh.YBRequestZyqsrq = v_.YBRequestZyqsrq;
  fresh.YBRequestZyjzrq = v_.YBRequestZyjzrq;
  fresh.YBRequestBqbm01 = v_.YBRequestBqbm01;
  fresh.YBRequestBqbm02 = v_.YBRequestBqbm02;
  fresh.YBRequestBqbm03 = v_.YBRequestBqbm03;
  fresh.YBRequestCyztlx = v_.YBRequestCyztlx;
  fresh.YBRequestCyzd = v_.YBRequestCyzd;
  fresh.YBRequestZycwh = v_.YBRequestZycwh;
  fresh.YBRequestCslx = v_.YBRequestCslx;
  fresh.YBRequestSfzhao = v_.YBRequestSfzhao;
  fresh.YBRequestThirdZylsh = v_.YBRequestThirdZylsh;
  fresh.YBDeptCode = v_.YBDeptCode;
  fresh.YBDoctorIdNo = v_.YBDoctorIdNo;
  fresh.YBSendDeptInfo = v_.YBSendDeptInfo;
  fresh.YBSendKind = v_.YBSendKind;
  fresh.YBRuralNameDefault = v_.YBRuralNameDefault;
  fresh.YBFailText = v_.YBFailText;
  // The start of the cycle must survive, because the reader clears the set while the cycle is
  // still running.
  fresh.requestWrittenAt = v_.requestWrittenAt;
  // The member's default is "0", but cleared means empty here; ParseYBReplyLine puts the "0" back
  // with the first line it handles.
  fresh.YBReplyZylsh.clear();
  fresh.YBReplyZylshGiven = false;
  fresh.YBReplyBcbxfGiven = false;
  v_ = fresh;
}

// Splits at the first "=", so a value may itself contain one. A line without "=" stores nothing
// but still runs the defaults below.
void YBExchangeService::ParseYBReplyLine(const QString& line) {
  const int eq = line.indexOf('=');
  const QString key = eq >= 0 ? line.left(eq).trimmed() : QString();
  const QString value = eq >= 0 ? line.mid(eq + 1).trimmed() : QString();
  if (!key.isEmpty()) {
    for (const ReplyKey& k : ReplyKeys()) {
      const bool match = k.anyCase ? key.compare(k.key, Qt::CaseInsensitive) == 0 : key == k.key;
      if (!match) continue;
      if (k.money) {
        const std::optional<Money> amount = ReplyAmount(value);
        if (!amount) refuseReplyAmount(key, value);
        // A refused amount is stored as 0, and the refusal marks the whole reply as failed.
        v_.*k.money = amount.value_or(Money());
        if (k.money == &V::YBReplyBcbxf && amount) v_.YBReplyBcbxfGiven = true;
        // The key is recorded in the table's spelling, so a reply with "gsjjzf" is listed as
        // "GSJJZF". A blank amount counts as given with the value 0.
        if (amount) v_.YBReplyAmountsGiven << k.key;
      } else if (k.text == &V::YBReplyAccountBalance) {
        // The balance stays text, yet it must be a valid amount like the others.
        if (!ReplyAmount(value)) refuseReplyAmount(key, value);
        v_.YBReplyAccountBalance = value;
      } else if (k.text == &V::YBReplyName) {
        v_.YBReplyName = QString(value).replace('?', '*');
      } else if (k.text == &V::YBReplySfsj) {
        v_.YBReplySfsj = CompleteTimeText(value);
      } else {
        v_.*k.text = value;
        if (k.text == &V::YBReplyZylsh && !value.trimmed().isEmpty()) v_.YBReplyZylshGiven = true;
      }
    }
  }
  // Rural replies may lack these values. Only empty members are filled, and a later line that
  // carries the key still overwrites the default. Two empty numbers are equal as well.
  if (v_.YBReplyId.trimmed() == v_.YBReplyCardNo.trimmed()) {
    if (v_.YBReplyWorkStatus.isEmpty()) v_.YBReplyWorkStatus = "在职";
    if (v_.YBReplyCardState.isEmpty()) v_.YBReplyCardState = "有效";
    if (v_.YBReplyBranchCentre.isEmpty() && kDefaultBranchCentreHospitals.contains(s_.hospitalId.trimmed()))
      v_.YBReplyBranchCentre = kDefaultBranchCentre;
    if (v_.YBReplyBckbcs.isEmpty()) v_.YBReplyBckbcs = "1";
  }
  if (v_.YBReplyZylsh.isEmpty()) v_.YBReplyZylsh = "0";
  if (key.isEmpty()) return;
  const QString upper = key.toUpper();
  // Slots are compared without regard to case, and unset ones are skipped. There is no early exit,
  // so a key configured for several slots fills each of them.
  for (int n = 1; n <= 50; ++n) {
    if (!s_.amountKeys[n].trimmed().isEmpty() && s_.amountKeys[n].trimmed().toUpper() == upper) {
      const std::optional<Money> amount = ReplyAmount(value);
      if (!amount) refuseReplyAmount(key, value);
      v_.YBReplyAmounts[n] = amount.value_or(Money());
    }
  }
  for (int n = 1; n <= 8; ++n) {
    if (!s_.remarkKeys[n].trimmed().isEmpty() && s_.remarkKeys[n].trimmed().toUpper() == upper)
      v_.YBRemarks[n] = value;
  }
}

// Keeps the first fault of a reply, and later bad amounts repeat its text. ReadYBReplyFile applies
// it once more at the end, since a following "success" line would overwrite the two values set
// here.
void YBExchangeService::refuseReplyAmount(const QString& key, const QString& value) {
  if (replyFault_.isEmpty()) {
    const QString shown = value.size() > 30 ? value.left(30) + "…" : value;
    replyFault_ = "医保接口返回的金额" + key + "=[" + shown + "]不是有效的数值,本次操作失败！";
  }
  v_.YBReplySuccess = "FALSE";
  v_.YBReplyError = replyFault_;
}

// Adds up the item blocks after "[zysfmx]", where each item takes 11 lines without keys. False
// only when cfxms0 is not a whole number of 0 or more, since the blocks cannot be divided up
// without it.
bool YBExchangeService::readItemTotals(QStringList rest) {
  for (int i = 0; i < rest.size(); ++i) {
    if (rest[i].trimmed() != "[zysfmx]") continue;
    bool whole = false;
    const int count = v_.YBReplyCfxms.trimmed().toInt(&whole);
    if (!whole || count < 0) return false;
    QString name, amount, ratio;
    for (int item = 0; item < count; ++item) {
      // With the section at index 0, item 0 has its name at index 3, amount at 9 and ratio at 11;
      // item 1 starts 11 lines later, with its name at 14.
      const int base = i + 1 + item * 11;
      auto at = [&](int n, QString& keep) {
        const QString t = rest.value(base + n - 1).trimmed();
        // A blank or missing line keeps the value of the item before it.
        if (!t.isEmpty()) keep = t;
      };
      at(3, name);
      at(9, amount);
      at(11, ratio);
      const Money a = ReplyMoney(amount);
      const bool drug = name.contains("药");
      // Ratio "1" adds the full amount to one pair of totals; any other ratio adds only its share
      // to the other pair. An amount of 50.00 with ratio "0.2" adds 10.00. The comparison is by
      // text, so "1.0" takes the second way.
      if (ratio == "1") {
        (drug ? v_.YBReplyYpwqzf : v_.YBReplyXmwqzf) += a;
      } else {
        (drug ? v_.YBReplyYpbfzf : v_.YBReplyXmbfzf) += a * StrToFloatOrZero(ratio);
      }
    }
    // Jumps over the items just read; the loop's own step then moves past the section line.
    i += count * 11;
  }
  return true;
}

// Reports the outcome only through YBReplySuccess and YBReplyError. It does not check readiness or
// age again, so it should follow a true result of IsYBReplyReady.
void YBExchangeService::ReadYBReplyFile(const QString& operation, const QString& kind) {
  // This one operation keeps the earlier values, and its reply overwrites only the keys it
  // carries.
  if (operation != "门诊挂号_刷卡") ClearYBReplyFields();
  replyFault_.clear();
  const QString expected = ExpectedYBReplySection(operation, s_.interfaceKind);
  const QString path = ReplyFile(kind);
  QFile f(path);
  QStringList lines;
  if (!path.isEmpty() && f.open(QIODevice::ReadOnly)) lines = SplitLines(DecodeText(f.readAll(), s_.codePage));
  f.close();
  // A missing or unreadable file leaves no lines, so it ends in the same wrong-section error.
  QString first = lines.value(0);
  // The request may have been sent with a prefix taken from the patient's category, which the
  // expected section does not know. "[syrydj]" is cut to "[rydj]" before the comparison.
  if (s_.interfaceKind.isEmpty() && first.contains("[sy")) first.remove(first.indexOf('[') + 1, 2);
  if (first.trimmed() != expected) {
    v_.YBReplySuccess = "FALSE";
    v_.YBReplyError = kYBReplyWrongSectionText;
    return;
  }
  int i = 2;
  for (; i < lines.size() && !lines[i].isEmpty(); ++i) ParseYBReplyLine(lines[i]);
  if (!replyFault_.isEmpty()) {
    // A line after the bad amount ("success=TRUE") does not make it good.
    v_.YBReplySuccess = "FALSE";
    v_.YBReplyError = replyFault_;
    return;
  }
  // A reply with an id but no card number gets the id as its card number, which makes the patient
  // count as rural in later requests.
  if (!v_.YBReplyId.trimmed().isEmpty() && v_.YBReplyCardNo.trimmed().isEmpty()) v_.YBReplyCardNo = v_.YBReplyId;
  if (expected == "[zysf]" && s_.paramSFHHXMMX && !readItemTotals(lines.mid(i))) {
    v_.YBReplySuccess = "FALSE";
    v_.YBReplyError = "医保接口返回的明细条数cfxms0=" + v_.YBReplyCfxms + "不是整数,无法读取收费明细！";
    return;
  }
  if ((operation == "住院登记_刷卡" || operation == "住院收费_刷卡") && v_.YBReplySuccess.trimmed() == "TRUE" &&
      v_.YBReplyError.trimmed().isEmpty()) {
    // A refusal has already put its error into the value set, and the reply is then not logged.
    if (!recordCardState()) return;
  }
  if (s_.paramYBBRCYJSSFBCWJ == "Y") {
    const QString folder = QFileInfo(path).absolutePath();
    LogYBReply(folder, expected, v_.YBReplyName, replyLogNumber(operation));
  }
}

// Runs after a successful admission or settlement swipe. It records the card's state in the roster
// and, for farmers with paramXNHFZXMC "Y", first replaces the branch centre with the name the
// database gives.
bool YBExchangeService::recordCardState() {
  if (s_.paramXNHFZXMC == "Y" && v_.YBReplyWorkStatus.trimmed() == "农民") {
    const QString xzqh = v_.YBReplyXzqh.trimmed();
    v_.YBReplyBranchCentre = callFunction(db_, "SF_SF_GETFZXMC",
                                          {xzqh, v_.YBReplyDqmc.trimmed(), v_.YBReplyBranchCentre.trimmed(),
                                           v_.YBReplyWorkStatus.trimmed()})
                                 .toString()
                                 .trimmed();
    // The roster category below is looked up by branch centre, so without a name the swipe is
    // turned into a failed reply.
    if (v_.YBReplyBranchCentre.isEmpty()) {
      const QString text = "医保接口返回值行政区号:[XZQH00=" + xzqh +
                           "]在表BM_DQFZX0中找不到所对应的分中心名称,请与系统管理员联系!";
      ask_.notice("提示", text);
      v_.YBReplySuccess = "FALSE";
      v_.YBReplyError = text;
      return false;
    }
  }
  const QString state = v_.YBReplyCardState.trimmed();
  const bool valid = state == "有效" || state == "电力托管" || state == "统筹冻结" || state == "正常";
  const QString category = db_.scalar(" select  YBLB00  from  IC_YBBRLB  where  YBMC00 = :lvYBMC00",
                                      {{":lvYBMC00", v_.YBReplyBranchCentre}})
                               .toString();
  // A swipe at a desk comes before the desk's own writes, and the cashier
  // goes on typing after it: the roster row is then committed at once, or
  // on SQLite the file's write lock would stay with this workstation until
  // the desk saves. Inside work the caller has open it stays part of it.
  const bool ownUnit = !db_.holdsWrites();
  // The four states named above are recorded as "1", and any other, an empty one included, as "3".
  StoredProc sp(db_, "SP_IC_YBHMD0_COMMIT");
  sp.set("V_YBZXLB", category)
      .set("V_YBKH00", v_.YBReplyCardNo)
      .set("V_YBID00", v_.YBReplyId)
      .set("V_XM0000", v_.YBReplyName)
      .set("V_ZT0000", valid ? "1" : "3");
  sp.exec();
  if (ownUnit) db_.commit();
  return true;
}

// Chooses the number for the log file's name: the inpatient number after a settlement when the
// stay is found by serial and name, otherwise the card number.
QString YBExchangeService::replyLogNumber(const QString& operation) {
  if (operation == "住院收费_住院收费") {
    // The serial is padded to 30 because it is compared with the column in that padded form.
    const QString zyh = db_.scalar(" select  ZYH000  from  zy_brxxb0  where  YBZYH0=:lvYBZYH0 and XM0000=:lvXM0000",
                                   {{":lvYBZYH0", PadRight(v_.YBReplyZylsh.trimmed(), 30)},
                                    {":lvXM0000", v_.YBReplyName.trimmed()}})
                            .toString();
    if (!zyh.trimmed().isEmpty()) return zyh;
  }
  return v_.YBReplyCardNo;
}

// Makes reply and patient texts usable in a file name: "a/b:c" becomes "a_b_c". Path separators
// must go, or a value could name another folder.
QString YBExchangeService::SafeNamePart(const QString& text) {
  QString t = text;
  for (QChar& c : t) {
    if (c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20) c = '_';
  }
  if (t == "." || t == "..") t = "_";
  return t;
}

// One folder a month beside the program, created on first use. An empty result means there is
// nowhere to log, and the callers then do nothing.
QString YBExchangeService::LogFolder() {
  const QString ym = db_.serverNow().toString("yyyy年MM月");
  const QString folder = QDir(s_.programDir).filePath(ym + "医保文件交换日志");
  if (!MakeOneLevel(folder)) return {};
  return folder;
}

namespace {
// The date is the server's and the time the workstation's. The colons are full-width ones, because
// Windows does not allow the ordinary colon in a file name.
QString LogStamp(const QDateTime& server) {
  return server.toString("yyyy.MM.dd") + "_" + QTime::currentTime().toString("HH：mm：ss") + "_";
}
// A name inside the folder, or empty when the joined name would leave it.
QString InsideFolder(const QString& folder, const QString& name) {
  // Compares the parent folder of the joined path with the log folder itself, a second check after
  // SafeNamePart.
  const QString path = QDir(folder).filePath(name);
  return QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath() ? path : QString();
}
}  // namespace

namespace {

QByteArray LogLines(const QStringList& lines, const QByteArray& codePage) {
  QByteArray data;
  // A line the code page cannot carry is logged in UTF-8 rather than dropped, so one log file may
  // mix two encodings.
  for (const QString& l : lines) data += EncodeExactly(l, codePage).value_or(l.toUtf8()) + "\r\n";
  return data;
}

}  // namespace

void YBExchangeService::LogYBRequest(const QStringList& lines, const QString&, const QString& label,
                                     const QString& extra, const QString& patientName) {
  LogYBRequestData(LogLines(lines, s_.codePage), label, extra, patientName);
}

void YBExchangeService::LogYBRequest(const YBRequestParts& request, const QString& label, const QString& extra,
                                     const QString& patientName) {
  // The middle part is already encoded and goes in unchanged, so the log shows the bytes that were
  // sent.
  LogYBRequestData(LogLines(request.head, s_.codePage) + request.encoded + LogLines(request.tail, s_.codePage), label,
                   extra, patientName);
}

void YBExchangeService::LogYBRequestData(const QByteArray& data, const QString& label, const QString& extra,
                                         const QString& patientName) {
  try {
    const QString folder = LogFolder();
    if (folder.isEmpty()) return;
    const QString name = LogStamp(db_.serverNow()) + SafeNamePart(label) + "_" + SafeNamePart(extra) + "_" +
                         SafeNamePart(patientName) + "_Request.txt";
    const QString path = InsideFolder(folder, name);
    if (path.isEmpty()) return;
    // QSaveFile puts the file under its final name only on commit, so a failed write leaves no
    // half log.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(data) == data.size()) f.commit();
  } catch (...) {
    // a log never fails an exchange
  }
}

void YBExchangeService::LogYBReply(const QString& folder, const QString& section, const QString& patientName,
                                   const QString& number) {
  try {
    const QString source = FindAnyCase(folder, kReplyFile);
    const QString logFolder = LogFolder();
    if (source.isEmpty() || logFolder.isEmpty()) return;
    const QString name = LogStamp(db_.serverNow()) + SafeNamePart(section) + "_" + SafeNamePart(number) + "_" +
                         SafeNamePart(patientName) + "_Reply.txt";
    const QString path = InsideFolder(logFolder, name);
    if (path.isEmpty()) return;
    // QFile::copy does not overwrite, so a log of the same name has to be removed first. The reply
    // is copied as a file, which keeps its bytes even where they could not be decoded.
    QFile::remove(path);
    QFile::copy(source, path);
  } catch (...) {
    // a log never fails an exchange
  }
}

}  // namespace his::insurance
