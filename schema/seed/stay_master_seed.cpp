// The demo hospital's billing master data: fee categories, insurance
// categories, invoice items, accounting items, chargeable items and the wards'
// departments.
#include "core/db/money.h"
#include "report_framework/statistics_items_service.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

// `no` is the key the other tables use: InsuranceCategory::fee repeats it, and the statistics seed
// sets a patient's FBBH00 to 3 by literal. Renumbering a row means changing those places too.
struct FeeCategory { int no; const char* name; const char* py; const char* wb; int order; };
const FeeCategory kFeeCategories[] = {
    {1, "自费", "ZF", "TX", 1},
    {2, "公费", "GF", "WX", 2},
    {3, "医保", "YB", "AW", 3},
};

// Self-pay under each uninsured fee category, and two insurance centres of
// the insured category.
struct InsuranceCategory { const char* code; int fee; const char* name; const char* centre; int order; };
// The code alone does not identify a row, since "0" stands under both fee 1 and fee 2; it takes
// code and fee together. Each fee must be a number listed in kFeeCategories.
const InsuranceCategory kInsuranceCategories[] = {
    {"0", 1, "自费", "0", 1},
    {"0", 2, "公费", "0", 2},
    {"01", 3, "市医保", "01", 3},
    {"02", 3, "省医保", "02", 4},
};

// Invoice items; the last two are printed on the second receipt. The class
// tells the reports which items are drugs (western, patent, herbal), which
// examinations, materials and operation fees.
struct InvoiceItem { int id; const char* code; const char* name; const char* medical; const char* kind; };
// ChargeItem::invoiceItem refers to the id, which also becomes the sort number XSXH00, so a new
// number moves the item as well. The charges seed finds 伙食费 by its code '13'.
const InvoiceItem kInvoiceItems[] = {
    {1, "01", "床位费", "Y", ""},     {2, "02", "诊查费", "Y", ""},       {3, "03", "检查费", "Y", "JC"},
    {4, "04", "化验费", "Y", ""},     {5, "05", "治疗费", "Y", ""},       {6, "06", "手术费", "Y", "SS"},
    {7, "07", "护理费", "Y", ""},     {8, "08", "卫生材料费", "Y", "CL"}, {9, "09", "西药费", "Y", "XY"},
    {10, "10", "中成药费", "Y", "ZCY"}, {11, "11", "中草药费", "Y", "CY"}, {12, "12", "其他费", "N", ""},
    {13, "13", "伙食费", "N", ""},
};

// ChargeItem::accountingItem refers to the id, while the statistics columns are chosen by the
// code.
struct AccountingItem { int id; const char* code; const char* name; };
// No chargeable item below points to 11 or 12, yet both still become statistics columns, because
// the columns are taken from this whole table. Keep the rows in code order, as the list is built
// in the order they stand here.
const AccountingItem kAccountingItems[] = {
    {1, "01", "床位"}, {2, "02", "诊查"}, {3, "03", "检查"}, {4, "04", "化验"}, {5, "05", "治疗"},
    {6, "06", "手术"}, {7, "07", "护理"}, {8, "08", "材料"}, {9, "09", "药品"}, {10, "10", "其他"},
    {11, "11", "输血"}, {12, "12", "输氧"},
};

// There is no id field: a row's position in kChargeItems decides it. Prices are whole cents, so
// 420 is stored as 4.20.
struct ChargeItem {
  const char* name; const char* strength; const char* unit; std::int64_t cents;
  const char* py; const char* wb; int invoiceItem; int accountingItem;
};
// Append new items at the end. The seeds of stays name items by position (26 is 氯化钠注射液, 1 is
// 普通床位费), and the statistics seed ties the first 21 ids to the front page's items, so an insertion
// in the middle would shift both.
const ChargeItem kChargeItems[] = {
    {"普通床位费", "", "日", 3000, "PTCWF", "UCYWX", 1, 1},
    {"双人间床位费", "", "日", 5000, "SRJCWF", "CWUYWX", 1, 1},
    {"重症监护床位费", "", "日", 12000, "ZZJHCWF", "TUJRYWX", 1, 1},
    {"住院诊查费", "", "日", 1000, "ZYZCF", "WBYSX", 2, 2},
    {"会诊费", "", "次", 2000, "HZF", "WYX", 2, 2},
    {"心电图检查", "", "次", 2500, "XDTJC", "NJLSS", 3, 3},
    {"胸部X线摄影", "", "次", 6000, "XBXXSY", "EUXXRJ", 3, 3},
    {"腹部B超", "", "次", 8000, "FBBC", "EUBF", 3, 3},
    {"头颅CT平扫", "", "次", 20000, "TLCTPS", "UDCTGR", 3, 3},
    {"血常规", "", "次", 2000, "XCG", "TIF", 4, 4},
    {"尿常规", "", "次", 1000, "NCG", "NIF", 4, 4},
    {"肝功能", "", "次", 6000, "GGN", "EAC", 4, 4},
    {"肾功能", "", "次", 4500, "SGN", "JAC", 4, 4},
    {"血糖测定", "", "次", 800, "XTCD", "TOIP", 4, 4},
    {"静脉输液", "", "次", 500, "JMSY", "GELI", 5, 5},
    {"肌肉注射", "", "次", 200, "JRZS", "EMIT", 5, 5},
    {"换药", "", "次", 1500, "HY", "RA", 5, 5},
    {"吸氧", "", "小时", 300, "XY", "KR", 5, 5},
    {"阑尾切除术", "", "次", 80000, "LWQCS", "UNABS", 6, 6},
    {"清创缝合术", "", "次", 12000, "QCFHS", "IWXWS", 6, 6},
    {"一级护理", "", "日", 2000, "YJHL", "GXRG", 7, 7},
    {"二级护理", "", "日", 1200, "EJHL", "FXRG", 7, 7},
    {"一次性注射器", "5ml", "支", 100, "YCXZSQ", "GUNITK", 8, 8},
    {"输液器", "", "套", 350, "SYQ", "LIK", 8, 8},
    {"医用纱布", "8cm*10cm", "包", 250, "YYSB", "AEXD", 8, 8},
    {"氯化钠注射液", "0.9% 250ml", "瓶", 420, "LHNZSY", "RWQITI", 9, 9},
    {"葡萄糖注射液", "5% 500ml", "瓶", 560, "PTTZSY", "AAOITI", 9, 9},
    {"头孢曲松钠", "1g", "支", 1280, "TBQSN", "UEMSQ", 9, 9},
    {"阿莫西林胶囊", "0.25g*24粒", "盒", 960, "AMXLJN", "BASSEG", 9, 9},
    {"复方丹参滴丸", "27mg*180丸", "盒", 2500, "FFDSDW", "TYMCIV", 10, 9},
    {"伙食费", "", "日", 1500, "HSF", "WWX", 13, 10},
    {"取暖费", "", "日", 800, "QNF", "BJX", 12, 10},
};

}  // namespace

// Rows are inserted without looking for existing ones, unlike the seeds of stays, which return
// early once their first stay is there. Categories and items go in before the rows that carry
// their numbers.
void seedStayMasterData(Database& db) {
  for (const FeeCategory& f : kFeeCategories)
    db.exec("insert into BM_BRFBB0 (FBBH00, FBMC00, PY0000, WB0000, SFDYFP, SFCFFP, XH0000, SFYX00) "
            "values (:n, :m, :py, :wb, 'Y', 'N', :xh, 'Y')",
            {{":n", f.no}, {":m", QString::fromUtf8(f.name)}, {":py", f.py}, {":wb", f.wb}, {":xh", f.order}});
  for (const InsuranceCategory& c : kInsuranceCategories)
    db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
            "values (:lb, :fb, :mc, :zx, '0', 'Y', :px, '')",
            {{":lb", c.code}, {":fb", c.fee}, {":mc", QString::fromUtf8(c.name)}, {":zx", c.centre}, {":px", c.order}});
  // Two binds fill two columns each: the id is both key and sort number, the code both BH0000 and
  // KPXMMC. Every item starts with SYBZ00 '0'; the charges seed later sets '1' on 伙食费.
  for (const InvoiceItem& i : kInvoiceItems)
    db.exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, SYBZ00, SFYLXM, KPXMMC, XSXH00, TJLB00) "
            "values (:id, :bh, :mc, '0', :yl, :bh, :id, :lb)",
            {{":id", i.id}, {":bh", i.code}, {":mc", QString::fromUtf8(i.name)}, {":yl", i.medical}, {":lb", i.kind}});
  QStringList accounting;
  for (const AccountingItem& a : kAccountingItems) {
    // XMXLH0 is the serial the next treatment slip prints: the first is 1.
    db.exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC, XSXLH0, XMXLH0) values (:id, :bh, :mc, :bh, 1)",
            {{":id", a.id}, {":bh", a.code}, {":mc", QString::fromUtf8(a.name)}});
    accounting << QString::fromLatin1(a.code);
  }
  // The income statistics' columns: every accounting item, in code order.
  report_framework::SaveStatisticsItems(db, accounting);
  // Ids are counted here rather than drawn from a sequence, so that other seeds can rely on them
  // as literals.
  int id = 1;
  for (const ChargeItem& c : kChargeItems) {
    // The code is the id padded to three digits, so id 26 gives SF026. One invoice item serves
    // both ZYFPID and MZFPID.
    db.exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, ZYFPID, "
            "MZFPID, HSXMID, FLAG00, JSXM00, JMJE00) "
            "values (:id, :bh, :mc, :gg, :dw, :je, :py, :wb, :fp, :fp, :hs, '1', '0', 0)",
            {{":id", id}, {":bh", QString("SF%1").arg(id, 3, 10, QLatin1Char('0'))}, {":mc", QString::fromUtf8(c.name)},
             {":gg", QString::fromUtf8(c.strength)}, {":dw", QString::fromUtf8(c.unit)},
             {":je", Money::fromCents(c.cents).toVariant()}, {":py", c.py}, {":wb", c.wb}, {":fp", c.invoiceItem},
             {":hs", c.accountingItem}});
    ++id;
  }
  // Each ward admits to its department.
  db.exec("insert into BM_BQKS00 (BQH000, KSH000, YXBZ00) values (301, 201, '1')");
  // The statistics seed repeats this pairing, 301 with 201 and 302 with 202, when it fills an
  // operation's department, so change both together.
  db.exec("insert into BM_BQKS00 (BQH000, KSH000, YXBZ00) values (302, 202, '1')");
}

}  // namespace his::schema
