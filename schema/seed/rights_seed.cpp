// The demo hospital's modules and groups: one module per command of the
// main window, the administrators' group holding all of them and the
// inpatient cashiers' group holding the daily desk work.
#include "core/rights/command_table.h"
#include "core/rights/rights.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

const char* const kCashierCommands[] = {
    // The ward-side records of a stay and its beds.
    "Action_ZY_BRZDXX",   "Action_ZY_SSMZXX",   "Action_ZY_HCBCCL",
    "Action_XT_toolbar",  "Action_XT_params",   "Action_XT_Password", "Action_XT_lock00",  "Action_XT_login0",
    "Action_XT_exit00",   "Action_BR_dj0000",   "Action_ZY_YYRY",     "Action_BR_editbr",  "Action_BR_YYJ_GET",
    "Action_BR_YYJ_BACK", "Action_BR_YYJ_ZF",   "Action_BR_ZHXX00",   "Action_BR_YYJ_Cir",  "Action_FY_FYREG",   "Action_FY_ZTJS",
    "Action_ZYBRSPDJ",    "Action_FY_BRCYSH",   "Action_FY_CYJS",     "Action_ZY_FP",       "Action_FY_ZLDJZQR", "Action_TJ_brcir",
    "Action_TJ_RQD",      "Action_TJ_RQDHZ",    "Action_FY_JK",       "Action_TJ_JKCir",    "Action_BB_YJJSFYJK",
    "Action_Help_XGKJ",   "Action_ZY_YJS",      "Action_ZY_XMFSDY",   "Action_ZY_YBLSZ0",
    "Action_ZY_QFCYDJ",   "Action_FY_YBBRNDJS", "Action_ZY_QXJSJL",  "Action_ZY_Manage",   "Action_ZY_QFCYGL",
    "Action_XT_PageSetup", "Action_FY_BRLXCFGJ", "Action_FY_LXCFTFSQ", "Action_FY_DMJZ00", "Action_TJ_DTFX",
    // The insurance office's desks.
    "Action_BR_YBBRZHCX", "Action_ZY_YBZHCX",  "Action_ZY_BRXMSP",   "Action_CX_SFXMDY",  "Action_ZH_YBBRQXCY",
    "Action_ZY_WSBRDJ",
    // The insured charge uploads outside a settlement.
    "Action_FY_YBRQDFS", "Action_FY_YBRQDFS_NEW", "Action_CX_RQDFSJL_VKYB", "Action_FY_YBRQDFS_VKYB",
    "Action_ZY_ZYYBZDFYFS",
    // The charge queries.
    "Action_CX_BRDSFXMCX", "Action_ZY_ZRZYFYZH", "Action_CX_BRXSHFYMX",
    // The invoice certificate and the free-form invoice.
    "Action_ZY_BRFPZMDY", "Action_FY_ZDYFPDY",
    // The daily bills' charge queries, special prints and reprints.
    "Action_CX_ZYRQDHZTSDY", "Action_TJ_tsqddy", "Action_CX_YBBRQDHZ", "Action_CX_ZYFYHZ", "Action_CX_ZYFYMXXX",
    "Action_FYGL_BDJZD", "Action_CX_ZYPJQD",
    // The outside bill services: failed invoicing-system attempts, the
    // electronic-bill send records, the non-tax window.
    "Action_FY_ZYPJCXZR", "Action_SF_PJFSXX", "Act_ZY_FSFPZHCX",
    // The settlement query and the insured settlements' list.
    "Action_CX_JSQKCX", "Action_BB_BYZGBXCXBB",
    // The patient-record corrections.
    "Action_XT_ZYHXG0",   "Action_ZH_BRIDZH",
    // The admission maintenance desks.
    "Action_ZY_QXRY00",   "Action_ZY_FSTZ",     "Action_ZY_YYBRGL",   "Action_ZY_QXCY00",
    "Action_XT_FBXG01",   "Action_YZ_ZFZQYB",
    // Refund approval and the re-settlement window, also for a patient who
    // left without settling.
    "Action_FY_ZYBRTFSH", "Action_FY_CXJS", "Action_FYGL_TPBRCXJS",
    // The void of a spoiled paper's serial and the swap of two misfed ones.
    "Action_GL_ZYPJDQHZF", "Action_XT_PJXHHH",
    // The reductions and discounts of a stay's charges.
    "Action_FY_JM", "Action_FY_YH", "Action_FY_JMSQSP", "Action_FY_WJZFYJMSP", "Action_FY_WJZFYJMTZ",
    "Action_FY_BRFYJMSP",
};

}  // namespace

void seedRightsDemo(Database& db) {
  const QString sc = "5";
  const QStringList actions = CommandActionNames();
  QStringList cashier;
  for (const char* c : kCashierCommands) cashier << QString::fromLatin1(c);
  db.exec("insert into XT_XTZB00 (ZBDM00, ZBMC00, ZBJB00) values ('01', '系统管理员组', '1')");
  db.exec("insert into XT_XTZB00 (ZBDM00, ZBMC00, ZBJB00) values ('02', '住院收费员组', '2')");
  db.exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (0, '01')");
  db.exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, '02')");
  for (int i = 0; i < actions.size(); ++i) {
    const QString code = sc + QString::number(i + 1).rightJustified(3, '0');
    const CommandDef* def = FindCommand(actions.at(i));
    db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:c, :xt, :n, :w, '1')",
            {{":c", code}, {":xt", sc}, {":n", actions.at(i)}, {":w", QString::fromUtf8(def->caption).trimmed()}});
    db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('01', :xt, :c)", {{":xt", sc}, {":c", code}});
    if (cashier.contains(actions.at(i)))
      db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('02', :xt, :c)", {{":xt", sc}, {":c", code}});
  }
  // A right no command carries: linking a patient's record to his self-pay
  // record on the inpatient information form (module 5Z4), for both groups.
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values ('5Z4', :xt, 'ZFZHDY', '自费账户对应', '1')",
          {{":xt", sc}});
  for (const char* group : {"01", "02"})
    db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values (:g, :xt, '5Z4')",
            {{":g", QString::fromLatin1(group)}, {":xt", sc}});
  // The equipment items' mapping, for the administrators.
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:m, :xt, :m2, '医疗设备收入项目维护对应', '1')",
          {{":m", kEquipmentItemsModule}, {":xt", sc}, {":m2", kEquipmentItemsModule}});
  db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('01', :xt, :m)", {{":xt", sc}, {":m", kEquipmentItemsModule}});
}

}  // namespace his::schema
