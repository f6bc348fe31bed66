// What the windows of the outside bill services show on the demo: two
// failed attempts of 王收费 (1001) at the invoicing system (an issue and, in
// red, a void), her invoicing-system login, the electronic-bill service's
// field mapping and send records (one of them an emergency invoice still to
// upload), the non-tax platform's bill item codes and its log. The services
// themselves ship switched off.
#include "core/base/crypto.h"
#include "schema/schema.h"

namespace his::schema {

// Looks up one settlement first and hangs the invoicing attempts, the send records and the
// platform log on it, so these windows show entries for the same stay. Run it after the seeds that
// create settlements; without one it still runs, but the references are 0. Rows dated with
// SERVER_DATE() carry the day of seeding, while their times are fixed.
void seedBillServicesDemo(Database& db) {
  // The field mapping written further down doubles as the run-once mark: a single row in
  // ZY_PJFPDY, whoever put it there, skips the whole seed.
  if (db.scalar("select count(*) from ZY_PJFPDY").toInt() > 0) return;
  // The highest JZDH00 is taken as the newest settlement. max() over an empty table gives null,
  // which coalesce turns into 0, so the binds below always have a number.
  const QVariant settlement = db.scalar("select coalesce(max(JZDH00), 0) from ZY_JZB000");
  // This can be 0 even when a settlement exists, since a settlement may be stored with PJH000 0,
  // as the split-invoice stay's are.
  const QVariant paper = db.scalar("select coalesce(max(PJH000), 0) from ZY_JZB000 where JZDH00 = :s", {{":s", settlement}});
  const QVariant patient = db.scalar("select coalesce(max(BRID00), 0) from ZY_JZB000 where JZDH00 = :s", {{":s", settlement}});
  const QVariant stay = db.scalar("select coalesce(max(ZYID00), 0) from ZY_JZB000 where JZDH00 = :s", {{":s", settlement}});

  // The invoicing system's attempts waiting in the re-transfer window.
  const struct { const char* state; const char* number; const char* time; const char* reply; } attempts[] = {
      {"0", "00000101", "09:12:05", "打印机缺纸,开票失败"}, {"1", "00000099", "10:40:31", "网络中断,作废失败"}};
  // CGBZ00 is '0' on both rows, so only PJZT00 tells the failed issue ('0') from the failed void
  // ('1').
  for (const auto& a : attempts)
    db.exec("insert into ZY_ZRKPQK (ZRKPID, PLBH00, JZDH00, PJXH00, ZRRQ00, ZRSJ00, CZY000, CZYXM0, PJZT00, CGBZ00, "
            "BZ0000) values (:id, '3', :s, :n, SERVER_DATE(), :t, 1001, '王收费', :st, '0', :r)",
            {{":id", db.nextVal("SQ_ZY_ZRKPQK_ZRKPID")}, {":s", settlement}, {":n", QString::fromUtf8(a.number)},
             {":t", QString::fromUtf8(a.time)}, {":st", QString::fromUtf8(a.state)}, {":r", QString::fromUtf8(a.reply)}});
  // XKH000 holds the same operator number, as text, that the attempts carry in CZY000. The
  // password is stored as EncodePassword returns it, so whatever reads PWS000 must expect that
  // form.
  db.exec("insert into BM_KPYHDY (XKH000, SYZT00, USER00, TZH000, PWS000) values ('1001', '1', 'kp1001', 'zy01', :p)",
          {{":p", EncodePassword(QStringLiteral("kp1001"))}});

  // The electronic bill's field mapping.
  const struct { const char* section; const char* name; const char* field; const char* title; const char* type; } fields[] = {
      {"otherInfo", "辅助信息", "payer", "交款人", "0"},         {"otherInfo", "辅助信息", "inpatientNo", "住院号", "0"},
      {"chrgDetail", "收费项目明细内容", "chrgCode", "收费项目编码", "0"},
      {"chrgDetail", "收费项目明细内容", "amt", "金额", "1"},   {"itemOtherInfo", "其他信息", "ward", "病区", "0"}};
  // Numbering runs on across the sections instead of restarting in each: payer gets 1, chrgCode 3
  // and ward 5.
  int order = 0;
  for (const auto& f : fields)
    db.exec("insert into ZY_PJFPDY (ID0000, PJBH00, PJMC00, ZDBH00, ZDMC00, ZDLX00, SFFS00, SJLYMC, PXXH00) "
            "values (:id, :b, :m, :f, :t, :l, '1', 'VW_SF_FP0000', :o)",
            {{":id", db.nextVal("SQ_ZY_PJFPDY_ID0000")}, {":b", QString::fromUtf8(f.section)},
             {":m", QString::fromUtf8(f.name)}, {":f", QString::fromUtf8(f.field)}, {":t", QString::fromUtf8(f.title)},
             {":l", QString::fromUtf8(f.type)}, {":o", ++order}});

  // The service's send records: an invoice sent, an emergency invoice to upload.
  const struct { const char* kind; const char* billNo; const char* time; } sends[] = {
      {"0", "E20260001", "09:30:00"}, {"1", "", "11:05:00"}};
  // An empty billNo leaves the reply PJFHNR null, while the first row gets "billNo=E20260001".
  // Both rows have the same FSZT00 and FHZT00, so JKLXBH and the bill number are what set them
  // apart.
  for (const auto& s : sends)
    db.exec("insert into ZY_PJFSXX (ID0000, JKLXBH, FSZT00, BRID00, ZYID00, JZDH00, PJH000, PJXH00, CZRQ00, CZSJ00, "
            "CZY000, CZYXM0, KPDMC0, FHZT00, FHRQ00, FHSJ00, FHPJH0, PJNR00, PJFHNR) "
            "values (:id, :k, '1', :b, :z, :s, :p, '0', SERVER_DATE(), :t, 1001, '王收费', '住院收费处', '成功', "
            "SERVER_DATE(), :t2, :n, 'payer=demo', :r)",
            {{":id", db.nextVal("SQ_ZY_PJFSXX_ID0000")}, {":k", QString::fromUtf8(s.kind)}, {":b", patient},
             {":z", stay}, {":s", settlement}, {":p", paper}, {":t", QString::fromUtf8(s.time)},
             {":t2", QString::fromUtf8(s.time)}, {":n", QString::fromUtf8(s.billNo)},
             {":r", *s.billNo ? QStringLiteral("billNo=") + QString::fromUtf8(s.billNo) : QString()}});

  // The non-tax platform's bill item codes and log.
  const struct { const char* code; const char* name; } codes[] = {
      {"a01", "西药费"}, {"a02", "检查费"}, {"a03", "床位费"}, {"a04", "治疗费"}};
  int shown = 0;
  // The four codes share one ZDMC00, which groups them in this general table; XSXH00 runs from 1
  // to 4 in array order.
  for (const auto& c : codes)
    db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, XSXH00) "
            "values (:id, '非税收入医疗票据发票说明', :b, :m, :o)",
            {{":id", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":b", QString::fromUtf8(c.code)},
             {":m", QString::fromUtf8(c.name)}, {":o", ++shown}});
  // The number after the bar in each text repeats the FPXH00 written in the insert below; change
  // them together.
  const struct { const char* code; const char* text; const char* state; const char* time; } log[] = {
      {"100048", "正常结算打印|0000123", "0", "09:31:00"}, {"100009", "取消结算作废|0000123", "1", "10:02:00"}};
  for (const auto& l : log) {
    // Drawn once and kept, because the log row and its detail row must carry the same ID0000.
    const qint64 id = db.nextVal("SQ_ZY_FSFP00_ID0000");
    db.exec("insert into ZY_FSFP00 (ID0000, CZRQ00, CZSJ00, CZY000, CZYXM0, ZYID00, JZDH00, PJLYID, JKLXBH, FPXH00, "
            "HJJE00, PJZT00, SFFSJK, FHJG00, FHXX00, JDPH00) values (:id, SERVER_DATE(), :t, 1001, '王收费', :z, :s, 0, "
            ":c, '0000123', 0, :st, 'Y', 0, '', 'N20260001')",
            {{":id", id}, {":t", QString::fromUtf8(l.time)}, {":z", stay}, {":s", settlement},
             {":c", QString::fromUtf8(l.code)}, {":st", QString::fromUtf8(l.state)}});
    // The text is stored twice, bare in VALUE0 and inside an element named after ZDBH00 in XML000,
    // so a new field code has to change in both places.
    db.exec("insert into ZY_FSFPMX (ID0000, MXID00, ZDBH00, VALUE0, ZDSM00, XML000) values (:id, 1, 'CZSM00', :v, "
            "'操作说明', :x)",
            {{":id", id}, {":v", QString::fromUtf8(l.text)},
             {":x", QStringLiteral("<CZSM00>") + QString::fromUtf8(l.text) + QStringLiteral("</CZSM00>")}});
  }
  // The only commit, after the last group, covers everything written above.
  db.commit();
}

}  // namespace his::schema
