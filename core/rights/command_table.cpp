/*
 * Keeps a fixed table of menu commands and answers the questions asked of it by name. The rows are
 * spelled with short local aliases and macros, are built during static initialisation and stay
 * constant after it, so code in other files should not call in from its own static initialisers.
 * The lookup by name and the list of distinct names both read the same rows and both settle a
 * repeated name in favour of its earliest row, which makes row order part of the behaviour. The
 * top-level captions and the class-to-component conversion do not read the table.
 */
#include "core/rights/command_table.h"

#include <QHash>

namespace his {

namespace {

// These two-letter aliases keep a table row on one line. They sit in the unnamed namespace, so
// they are invisible to other source files, and each has the exact type of the field it fills:
// OpenMode for the open column, int for the flags column. Swapping the two kinds in a row is
// therefore a compile error, because a scoped enum does not convert to int or back.
constexpr OpenMode CH = OpenMode::Child;
// Rows that share a class under this mode share one open child as well. Both rows of
// Action_BB_BRFYTJ, for example, name TfrmZYSF_ZYBRFY_TJ0000, so the statistics item and the
// report item lead to the same form.
constexpr OpenMode SC = OpenMode::SingleChild;
// None of the rows opened this way carries a mode word, so a form that needs one to tell its uses
// apart belongs under another mode.
constexpr OpenMode BN = OpenMode::ByName;
// A dialog row can carry a mode word. TfrmMZSF_SearchPerson is opened by three commands, for
// booking an admission, editing a patient and recording a blood donation, and the word is the only
// thing in the open, class and mode columns that separates them.
constexpr OpenMode DL = OpenMode::Dialog;
constexpr OpenMode WN = OpenMode::Window;
// The class column does not tell whether a row is special. Action_XT_lock00 leaves it empty, while
// Action_FY_ZYBRTFSH names TfrmZYSF_FYXX00_Search and a mode word and is still special. Code that
// dispatches commands has to look at the open mode first and must not infer it from an empty or
// filled class.
constexpr OpenMode SP = OpenMode::Special;
// Having no handler and having no menu item are separate things. N_HelpContents has a menu path
// but this mode, while Action_BB_ZYYJJYEBB has no menu path and yet opens a child form. The rows
// with this mode leave class and mode word empty, so there is nothing to open from them.
constexpr OpenMode NO = OpenMode::None;
// The flag aliases are plain int because rows combine them with a bitwise or. CommandFlag is an
// unscoped enum, so its values convert without a cast. Action_FY_FYREG uses CD | SF, which is 1 |
// 2 = 3; each flag has a bit of its own, so it has to be tested with & and not with ==.
constexpr int CD = ClearCustomerDisplay;
constexpr int SF = SilentOpenFailure;
// A plain item may still open a form: N181 is marked plain and names TFrmZYSF_XSEYCSJBC. The flag
// keeps the name out of CommandActionNames, but FindCommand still finds it.
constexpr int PI = PlainMenuItem;
// This flag is what separates a Boolean from a word that happens to be a digit. Action_TJ_SFYJKTJ
// passes "0" with the flag, whereas Action_BB_SFYZYYJJSR passes "1" and Action_BB_SFYZYYJJHS
// passes "3" without it, as ordinary words. The flag does not promise that a word is there:
// Action_TJ_WQRBGXM has it with a null mode, so the pointer must be tested first.
constexpr int BM = BooleanMode;

// The top-level captions are macros and not constants because the compiler joins only neighbouring
// string literals. XT "/用户设置" becomes the single literal "系统维护(&U)/用户设置", which a const char*
// variable could not do. Macros ignore namespaces, and names this short could clash with later
// code, so each is undefined again right after the table. A new caption macro needs its own #undef
// there, and its text must also be added to MainMenuCaptions.
#define XT "系统维护(&U)"
#define RY "入院管理(&M)"
#define YJ "预交金管理(&V)"
#define FY "费用管理(&L)"
#define ZH "综合管理(&J)"
#define CX "查询(&B)"
#define TJ "统计(&T)"
#define BB "报表(&Z)"
#define CK "窗口(&W)"
#define BZ "帮助(&H)"

// Rows are positional, in the field order of CommandDef, so adding or moving a field means
// touching every row. Text columns use "" for nothing, but mode uses nullptr, so mode needs a null
// check before it is turned into text. A menu path has at most one '/', the part before it being a
// top-level caption. Order matters twice: it is the menu order, and it decides which row of a
// repeated name is found. The mode word is separate from the caption: Action_BB_YSZYFYHZB shows
// 汇总表 but passes 汇总报表, so editing one must not silently change the other.
const std::vector<CommandDef> kCommands = {
    // 系统维护
    {"Action_XT_toolbar", "快捷方式显示", XT, "", "", SP, nullptr, 0},
    {"Action_Help_XGKJ", "修改卡具类型", XT, "", "TfrmICK_DKJXX", WN, nullptr, 0},
    {"Action_XT_PJXHHH", "票据序号互换", XT, "", "TfrmZYSF_PJXHZH_REG000", DL, nullptr, 0},
    {"XT_CYCLWH", "常用材料维护", XT, "", "Tfrm_cyclxmwh", CH, nullptr, 0},
    {"Action_ZH_HZYLXMWH", "合作医疗项目维护", XT, "", "TfrmZYSF_HZYLXMWH", CH, nullptr, 0},
    {"Action_XT_params", "系统参数设置", XT "/用户设置", "", "TfrmZYSF_SysParams", SP, nullptr, 0},
    {"Action_XT_FPPage", "套打纸张设置", XT "/用户设置", "", "TfrmMZSF_FPPageSetup", DL, nullptr, 0},
    {"Action_XT_PageSetup", "报表纸张设置", XT "/用户设置", "", "TfrmZYSF_PageSetup", DL, nullptr, 0},
    {"Action_XT_PrinterSetup", "打印机设置", XT "/用户设置", "", "TfrmZYSF_SetupPrinters", DL, nullptr, 0},
    {"Action_XT_JKJZSJSZ", "缴款截至时间设置", XT "/用户设置", "", "TFormZYSF_JKJZSJSZ", DL, nullptr, 0},
    {"Action_XT_Password", "修改用户口令", XT, "", "", SP, nullptr, 0},
    {"Action_XT_lock00", "暂时锁定系统", XT, "Ctrl+F1", "", SP, nullptr, 0},
    {"Action_XT_login0", "系统注销", XT, "", "", SP, nullptr, 0},
    {"Action_XT_exit00", "退 出(Alt+F4)", XT, "", "", SP, nullptr, 0},

    // 入院管理
    {"Action_BR_dj0000", "病人入院登记", RY, "F2", "", SP, nullptr, 0},
    {"Action_ZY_YYRY", "病人预约入院登记", RY, "", "TfrmMZSF_SearchPerson", DL, "预约入院", 0},
    {"Action_ZY_YYBRGL", "病人入院信息维护", RY, "", "TfrmZYSF_YYBRGL", CH, nullptr, 0},
    {"Action_ZY_QXRY00", "取消病人入院登记", RY, "", "TfrmZYSF_RYDJ00_Cancel", CH, nullptr, 0},
    {"Action_BR_editbr", "病人基本信息修改", RY, "", "TfrmMZSF_SearchPerson", DL, "修改病人信息", 0},
    {"Action_XT_ZYHXG0", "病人住院号修改", RY, "", "TfrmZYSF_ZYHEDIT", DL, nullptr, 0},
    {"Action_ZY_HCBCCL", "病人换床包床处理", RY, "", "TfrmBQ_Hcbccl", WN, nullptr, 0},
    {"Action_XT_FBXG00", "住院病人特殊费别修改", RY, "", "TfrmZYSF_FBEDIT", DL, "全部住院病人费别修改", 0},
    {"Action_XT_FBXG01", "住院病人费别修改", RY, "", "TfrmZYSF_FBEDIT", DL, "一般住院病人费别修改", 0},
    {"Action_YZ_ZFZQYB", "Brostel住院病人自费与区医保转换", RY, "", "TfrmZYSF_ZFZQYB", DL, nullptr, 0},
    {"Action_ZY_BRZDXX", "住院病人疾病诊断", RY, "", "TfrmBQ_Diagnose", CH, nullptr, 0},
    {"Action_ZY_SSMZXX", "住院手术麻醉信息", RY, "", "TfrmBQ_SsMzXx", CH, nullptr, 0},
    {"Action_ZY_WSBRDJ", "医保病人外伤登记", RY, "", "TfrmZYSF_WSBRDJ", BN, nullptr, 0},
    {"Action_ZY_XYXXDJ", "病人献血信息登记", RY, "", "TfrmMZSF_SearchPerson", DL, "病人献血信息登记", 0},

    // 预交金管理
    {"Action_BR_YYJ_GET", "住院预交金收款登记", YJ, "F4", "TfrmMZSF_MZYJJ0_Reg000", SC, "收预交金", CD},
    {"Action_BR_YYJ_BACK", "住院预交金退款登记", YJ, "", "TfrmZYSF_YJJTK0_REG000", SC, nullptr, CD},
    {"Action_BR_YYJ_ZF", "住院预交金作废登记", YJ, "", "TfrmZYSF_YJJ000_TSCL00", SC, nullptr, 0},
    {"Action_ZY_Manage", "住院预交金担保管理", YJ, "", "TfrmZYSF_DanBaoCir", CH, nullptr, 0},
    {"Action_ZY_QFCYGL", "住院预交金欠费管理", YJ, "", "TfrmZYSF_QianFeiGL", CH, nullptr, 0},
    {"Action_BR_ZHXX00", "住院病人账户维护", YJ, "", "TfrmMZSF_MZBRZH_EDIT00", SC, nullptr, 0},
    {"Action_BR_YYJ_CJ", "住院病人预交金催缴", YJ, "", "TfrmZYSF_YJJCJ0_LIST00", SC, nullptr, 0},
    {"Action_ZY_TYDWYJJCZ", "住院特约单位预交金充值", YJ, "", "TFrmZYSF_TYDWCZ", DL, nullptr, 0},

    // 费用管理
    {"Action_FY_FYREG", "住院病人费用登记", FY, "F5", "TfrmZYSF_FYXX00_Search", CH, "收费登记", CD | SF},
    {"Action_FY_ZTJS", "住院病人中途结算", FY, "F7", "TfrmZYSF_FYXX00_Search", CH, "中途结算", CD},
    {"Action_FY_BRCYSH", "住院病人出院审核", FY, "", "TfrmZYSF_ChuYuanJieSuan", CH, "出院审核", CD},
    {"Action_FY_CYJS", "住院病人出院结算", FY, "F8", "TfrmZYSF_ChuYuanJieSuan", CH, "出院结算", CD},
    {"Action_ZYBRSPDJ", "住院病人审批登记", FY, "", "TfrmZYSF_FYXX00_Search", CH, "收费审批", 0},
    {"Action_FY_ZYBRTFSH", "住院病人退费审批", FY, "", "TfrmZYSF_FYXX00_Search", SP, "退费审批", 0},
    {"Action_FY_CXJS", "住院病人重新结算", FY, "", "TfrmZYSF_FYXX00_Search", CH, "重新结算", 0},
    {"Action_ZY_QXJSJL", "取消病人结算记录", FY, "", "TfrmZYSF_CANCEL_JS0000", CH, nullptr, 0},
    {"Action_ZY_QFCYDJ", "擅自出院病人结算", FY, "", "TfrmZYSF_ChuYuanJieSuan", CH, "欠费出院登记", 0},
    {"Action_FYGL_TPBRCXJS", "逃跑病人重新结算并出院", FY, "", "TfrmZYSF_FYXX00_Search", CH, "逃跑病人重新结算", 0},
    {"Action_ZY_QXCY00", "取消病人出院记录", FY, "", "TfrmZYSF_CYDJ00_Cancel", CH, nullptr, 0},
    {"Action_ZY_FSTZ", "发送病人出院通知", FY, "", "TfrmZYSF_FSCYTZ", CH, nullptr, 0},
    {"Action_FY_TF", "费用更正处理", FY "/住院费用变动处理", "", "TfrmZYSF_FYXX00_Search", CH, "更正处理", 0},
    // The refund desk has an item of its own beside the correction, so that
    // a cashier reaches it from the menu.
    {"Action_FY_TK", "费用退款处理", FY "/住院费用变动处理", "", "TfrmZYSF_FYXX00_Search", CH, "退款处理", 0},
    {"Action_FY_YH", "费用优惠处理", FY "/住院费用变动处理", "", "TfrmZYSF_FYXX00_JianMian", CH, "优惠", 0},
    {"Action_FY_JM", "费用减免处理", FY "/住院费用变动处理", "", "TfrmZYSF_FYXX00_JianMian", CH, "减免", 0},
    {"Action_ZY_FP", "住院病人票据补打", FY, "", "TfrmZYSF_PrintZYFP", SC, nullptr, 0},
    {"Action_ZY_BRFPZMDY", "住院病人发票证明打印", FY, "", "TfrmZYSF_PrintZYFPZMDY", SC, nullptr, 0},
    {"Action_FY_ZDYFPDY", "自定义发票打印", FY, "", "TfrmZYSF_PrintZYFP_ZDY", BN, nullptr, 0},
    {"Action_ZY_YJS", "医保病人费用预结算", FY, "", "TfrmZYSF_YBBRYJS", CH, nullptr, 0},
    {"Action_FY_YBRQDFS", "医保日清单每日发送", FY, "", "TfrmZYSF_YBBRRQDFS", CH, nullptr, 0},
    {"Action_FY_YBRQDFS_VKYB", "Pelvost医保日清单发送", FY, "", "TfrmZYSF_YBBRRQDFS_VKYB", CH, nullptr, 0},
    {"Action_ZY_ZYYBZDFYFS", "医保指定日期费用发送", FY, "", "TfrmZYSF_ZYYBZDFYFS", CH, nullptr, 0},
    {"Action_FY_ZLDJZQR", "诊疗单记帐确认", FY, "F6", "TfrmZysf_YJDSFQR", DL, nullptr, 0},
    {"Action_FYGL_BDJZD", "住院病人记帐单补打", FY, "", "TfrmZYSF_PrintJZD", CH, nullptr, 0},
    {"Action_FY_ZYPJCXZR", "住院票据重新转入", FY, "", "TfrmZYSF_ZYPJCXZR", CH, nullptr, 0},
    {"Action_FY_YBRQDFS_NEW", "医保日清单发送(新)", FY, "", "TfrmZYSF_ShowBRXX00_VKYB_NEW", CH, nullptr, 0},
    {"Action_FY_BRLXCFGJ", "病人零星处方估价", FY, "", "TfrmYF_ZYLXCFGJ", BN, nullptr, 0},
    {"Action_FY_LXCFTFSQ", "零星处方退费申请", FY, "", "TfrmYF_ZYCFTYKD", BN, nullptr, 0},
    {"Action_FY_BRFYJMSP", "已记账费用减免审批", FY, "", "TfrmZYSF_FYJMSP", CH, nullptr, 0},
    {"Action_FY_WJZFYJMSP", "未记账费用减免审批", FY, "", "TfrmZYSF_FYJMSP_WJZ", CH, nullptr, 0},
    {"Action_FY_WJZFYJMTZ", "未记账费用减免调整", FY, "", "TfrmZYSF_FYJMTZ_WJZ", CH, nullptr, 0},
    {"Action_FY_DMJZ00", "住院毒麻处方记账", FY, "", "TFrmZYSF_DMCFQFJZ", CH, nullptr, 0},
    {"Action_FY_JMSQSP", "已记账费用减免(按申请)", FY, "", "TfrmZYSF_FYJMSQSP", DL, nullptr, 0},
    {"Action_FY_YBBRNDJS", "医保病人年度结算", FY, "", "TfrmZYSF_ChuYuanJieSuan", CH, "医保病人年度结算", 0},
    {"N181", "新生儿数据异常补传", FY, "", "TFrmZYSF_XSEYCSJBC", BN, nullptr, PI},
    {"Action_ZY_ZRZYFYZH", "门诊病人择日住院费用处理", FY, "", "TFrmZYSF_ZRZYFY", CH, nullptr, 0},

    // 综合管理
    {"Action_ZY_QFSetup", "住院费用担保设置", ZH, "", "TfrmZYSF_DBQX00", CH, "担保", 0},
    {"Action_ZY_ZYQF", "住院费用欠费设置", ZH, "", "TfrmZYSF_DBQX00", CH, "欠费", 0},
    {"Action_CW_YJJ", "医保预交限额设置", ZH, "", "TfrmZYSF_ZYYJJ0_SETUP0", CH, nullptr, 0},
    {"Action_ZH_HSTJXM", "核算统计项目设置", ZH, "", "TFormZYSF_SetParams", DL, nullptr, 0},
    {"Action_XT_PJGL00", "住院票据领用管理", ZH, "", "TfrmZYSF_PJGL00", CH, nullptr, 0},
    {"Action_GL_ZYPJDQHZF", "住院票据当前号作废", ZH, "", "TfrmZYSF_PJZF00_REG000", DL, nullptr, 0},
    {"Action_FY_JkQR", "收费员缴款确认", ZH, "", "TfrmZYSF_BRJKQR_EDIT00", SC, nullptr, 0},
    {"Action_FY_JK", "收费员缴款设置", ZH, "", "TfrmZYSF_SFY000_Settle", SC, nullptr, 0},
    {"Action_ZH_QXJK", "取消住院缴款", ZH, "", "TfrmZYSF_SFY000_Cir000", SP, "1", 0},
    {"Action_JE_PJ", "住院票据使用稽核", ZH "/住院稽核管理", "", "TfrmZYSF_PJ0000_JH0000", CH, nullptr, 0},
    {"Action_JE_KS", "住院科室收入稽核", ZH "/住院稽核管理", "", "TfrmZYSF_KSSR00_JH0000", CH, nullptr, 0},
    {"Action_JE_YJJ", "住院现金收入稽核", ZH "/住院稽核管理", "", "TfrmZYSF_YJJ000_JH0000", CH, nullptr, 0},
    {"Action_CW_XMJH", "住院收费项目稽核", ZH "/住院稽核管理", "", "TfrmZYSF_YLXM00_JH0000", CH, nullptr, 0},
    {"Action_JE_SFY", "住院收费员缴款稽核", ZH "/住院稽核管理", "", "TfrmZYSF_SFY000_JH0000", CH, nullptr, 0},
    {"Action_FY_QFCY", "擅自出院病人稽核", ZH "/住院稽核管理", "", "TfrmZYSF_QFCYGL_Cir", CH, nullptr, 0},
    {"Action_TJ_YH", "住院费用变动稽核", ZH, "", "TfrmZYSF_FYYHTJ", CH, nullptr, 0},
    {"Action_FY_BRFYJK", "医保病人费用监控", ZH, "", "TfrmZYSF_YBBRFYJK", CH, nullptr, 0},
    {"Action_ZH_BRIDZH", "病人ID转换", ZH, "", "TFrmZYSF_ChangeBrid", CH, nullptr, 0},
    {"Action_ZH_YBBRQXCY", "医保病人强行出院", ZH, "", "TFrmZYSF_YBBRQXCY", CH, nullptr, 0},
    {"Action_XT_TDFYBBXMWH", "特定费用报表项目维护", ZH, "", "TfrmMZSF_TDFYBBXMWH", CH, nullptr, 0},
    {"Action_ZY_BRXMSP", "病人医保收费上限审批", ZH, "", "TFrmZYSF_BRSFXMSP", BN, nullptr, 0},
    {"Action_ZY_PJHXGL", "票据核销管理", ZH, "", "TFrmZYSF_PJHXGL", BN, nullptr, 0},
    {"Action_SF_PJFPDY", "新发票项目对应维护", ZH, "", "TFrmPJFPDY", DL, nullptr, 0},
    {"Action_SF_PJFSXX", "新发票接口发送查询", ZH, "", "TFrmSF_PJFSXX", DL, nullptr, 0},
    {"Action_ZY_XMFSDY", "医保项目明细发送维护", ZH, "", "TFrm_YBXMFSDY", DL, nullptr, 0},
    {"Act_ZY_FSFPZHCX", "住院非税发票综合功能", ZH, "", "TFrmMZSF_FSFPZHCX", BN, nullptr, 0},
    {"Act_ZY_ZYBRZHGL", "住院病人综合管理", ZH, "", "TFrmZYSF_ZYBRZHGL", BN, nullptr, 0},

    // 查询
    {"Action_TJ_brcir", "住院病人信息查询", CX, "", "TfrmMZSF_BRXXB0", CH, nullptr, 0},
    {"Action_BR_YYJ_Cir", "住院病人预交金查询", CX "/住院病人费用信息", "", "TfrmMZSF_MZYJJ0_Cir000", SC, nullptr, SF},
    {"Action_BB_BRZHTJ", "住院病人账户信息查询", CX "/住院病人费用信息", "", "TfrmZYSF_ZYBR00_ZHXXTJ", CH, nullptr, 0},
    {"Action_TJ_YJJFHMXTJ", "住院病人帐户业务流水查询", CX "/住院病人费用信息", "", "TfrmZYSF_ZYYJJFHZ_TJ0000", CH, nullptr, 0},
    {"Action_TJ_fycir", "住院病人费用查询", CX "/住院病人费用信息", "", "TfrmZYSF_CWXX00", CH, nullptr, 0},
    {"Action_CX_ZYFYMXXX", "住院病人费用明细查询", CX "/住院病人费用信息", "", "TfrmZYSF_ZYRiQingDanCir_KS", CH, nullptr, 0},
    {"Action_CX_ZYFYHZ", "住院病人费用汇总查询", CX "/住院病人费用信息", "", "TfrmBQ_BRFYXXCX", CH, nullptr, 0},
    {"Action_CX_BRFYLSCX", "住院病人医嘱查询", CX "/住院病人费用信息", "", "TfrmBQ_CYBRFYLSCX", WN, nullptr, 0},
    {"Action_TJ_RQD", "住院日清单查询", CX "/住院病人费用信息", "", "TfrmZYSF_ZYRiQingDanCir", CH, nullptr, 0},
    {"Action_TJ_RQDHZ", "住院日清单汇总查询", CX "/住院病人费用信息", "", "TfrmZYSF_PrintZYHuiZongRQD", CH, nullptr, 0},
    {"Action_CX_ZYPJQD", "住院发票明细清单打印", CX "/住院病人费用信息", "", "TfrmZYSF_PJQDCX", CH, nullptr, 0},
    {"Action_CX_ZYRQDHZTSDY", "住院日清单汇总特殊打印", CX "/住院病人费用信息", "", "TfrmZYSF_PrinttsRQD", CH, nullptr, 0},
    {"Action_CX_YBBRQDHZ", "医保病人汇总清单打印", CX "/住院病人费用信息", "", "TfrmZYSF_PrintYbbrQD", CH, nullptr, 0},
    {"Action_BR_YBBRZHCX", "住院病人医保账户查询", CX "/住院病人费用信息", "", "TfrmMZSF_YBBRZH_CIR000", CH, nullptr, 0},
    {"Action_TJ_YBZH", "住院病人医保支付查询", CX "/住院病人费用信息", "", "TfrmZYSF_YBLBTJ", CH, nullptr, 0},
    {"Action_CX_ZYYBBRFYCX", "住院医保病人费用查询", CX "/住院病人费用信息", "", "TfrmZYSF_ZYYBBRFYCX", CH, nullptr, 0},
    {"Action_CX_YBBRFYCJCX", "医保病人费用超界查询", CX "/住院病人费用信息", "", "TFrmZYSF_YBBRFYCJCX", BN, nullptr, 0},
    {"Action_TJ_ZYBR", "病人出入院情况查询", CX "/住院病人流转情况", "", "TfrmZYSF_ZYTJ00", CH, nullptr, 0},
    {"Action_TJ_BQZQCX", "病人转区情况查询", CX "/住院病人流转情况", "", "TfrmZYSF_BQLDQK", CH, nullptr, 0},
    {"Action_TJ_QXRCYBR", "病人取消出入院查询", CX "/住院病人流转情况", "", "TfrmZYSF_QXRCY0_TJ0000", CH, nullptr, 0},
    {"action_brfbxg_cx", "住院病人费别修改查询", CX, "", "TfrmZYSF_BRFBXG_CX", CH, nullptr, 0},
    {"ACTION_ZQSSPJSQZYTS", "择期手术平均术前住院天数查询   ", CX, "", "TfrmZYSF_ZQSSPJSQZYTS", CH, nullptr, 0},
    {"Action_CX_BRXSHFYMX", "病人需审核费用查询", CX, "", "TFrmZYSF_SHFYCX", CH, nullptr, 0},
    {"Action_BB_SFYZYYJJSR", "住院预交金收入查询", CX, "", "TfrmMZSF_MZYJJSK_BB", CH, "1", 0},
    {"Action_BB_SFYZYYJJHS", "住院预交金退出查询", CX, "", "TfrmMZSF_MZYJJSK_BB", CH, "3", 0},
    {"Action_BB_YJJZCBB", "住院预交金暂存日报表", CX, "", "TfrmZYSF_YJJZC0_RBB000", CH, nullptr, 0},
    {"Action_TJ_JKCir", "住院收费员缴款查询", CX, "", "TfrmZYSF_SFY000_Cir000", CH, nullptr, 0},
    {"Actionm_PLMXJKCX", "Snarrow收费员缴款查询", CX, "", "TfrmZYSF_BRJKQR_cx0000", CH, nullptr, 0},
    {"Action_CX_JSQKCX", "住院结算情况查询", CX, "", "TfrmZYSF_BRJSCX", CH, nullptr, 0},
    {"Action_TJ_DTFX", "住院动态分析查询", CX, "", "TfrmZYSF_SRCUBE_FX0000", CH, nullptr, 0},
    {"Action_TJ_WQRBGXM", "待变动的项目查询", CX, "", "TfrmZYSF_WSFXM0_Cir000", SP, nullptr, BM},
    {"Action_CX_BRDSFXMCX", "住院病人待收费的项目查询", CX, "", "TfrmZYSF_BRDSFXMCX", CH, nullptr, 0},
    {"Action_CX_SFXMDY", "医保收费对应目录查询", CX, "", "TfrmMZSF_YBSFXM", WN, nullptr, 0},
    {"Action_CX_RQDFSJL_VKYB", "医保日清单发送记录查询(新)", CX, "", "TfrmZYSF_RQDFSJL_VKYB", BN, nullptr, 0},
    {"Action_CYBRDCB", "医院出院病人调查表", CX, "", "TFrmZYSF_CYBRDCB", WN, nullptr, 0},
    {"Action_CX_QYGZRBB", "全院病室工作逐日报表", CX, "", "TFrmZYSF_GZZRBB", BN, nullptr, 0},
    {"Action_CX_ZYPJZFCZCX", "住院票据作废操作查询", CX, "", "TFrmZYSF_PJZFCZCX", CH, nullptr, 0},
    {"Action_CX_BQHLGZBD", "病区护理工作日报", CX, "", "TFrmZYSF_BQHLGZBD", BN, nullptr, 0},
    {"Action_ZY_YBLSZ0", "医保接口数据交换流水账查询", CX, "", "TFrmMZSF_YBLSZ0", BN, nullptr, 0},
    {"Action_ZY_YBZHCX", "医保病人账户查询", CX, "", "TfrmMZSF_YBBRZH_CIR000", CH, nullptr, 0},
    {"Action_ZY_TTZYXX", "团体住院病人信息查询", CX, "", "TFrmZYSF_TTZHBRXX", DL, nullptr, 0},

    // 统计
    {"Action_BQ_Brldtj", "病人流动统计", TJ "/病人流转情况", "", "TfrmBq_Brldtj", CH, nullptr, 0},
    {"Action_BB_ZYQK", "病人住院情况统计", TJ "/病人流转情况", "", "TfrmZYSF_BRZYQK_BB0000", CH, nullptr, 0},
    {"Action_TJ_SZCYBRXX", "擅自出院病人统计", TJ "/病人流转情况", "", "TfrmZYSF_SZCYBR_TJ0000", CH, nullptr, 0},
    {"Action_BB_RCYQKBB", "病人出入院次数统计", TJ "/病人流转情况", "", "TfrmZYSF_BQBRRCY_BB0000", CH, nullptr, 0},
    {"Action_BB_YJJSR", "住院预交金收入统计", TJ, "", "TfrmZYSF_YJJSRMX_BaoBiao", SC, nullptr, 0},
    {"Action_BB_YJJZF", "住院预交金作废统计", TJ, "", "TfrmZYSF_YJJZFMX_BaoBiao", CH, nullptr, 0},
    {"Action_BB_YJJHS", "住院预交金退出统计", TJ, "", "TfrmZYSF_YJJHSMX_BaoBiao", SC, nullptr, 0},
    {"Action_BY_HSF", "伙食费汇总表", TJ, "", "TfrmZYSF_BR_HSF", CH, nullptr, 0},
    {"Action_BB_BRFYTJ", "住院病人费用统计", TJ, "", "TfrmZYSF_ZYBRFY_TJ0000", SC, nullptr, 0},
    {"Action_HSFKSHZB", "病人伙食费科室汇总表", TJ, "", "TfrmZYSF_HSFHZB", CH, nullptr, 0},
    {"Action_BB_YJJSFYJK", "住院收费员缴款统计", TJ "/收费员相关统计", "", "TfrmZYSF_SFYJK_BaoBiao", SC, nullptr, 0},
    {"act_TJ_AllSfyJkTj", "全院收费员缴款收入统计", TJ "/收费员相关统计", "", "TfrmZYSF_SFYJKTJ", SP, "1", BM},
    {"Action_TJ_SFYJKTJ", "收费员缴款汇总", TJ "/收费员相关统计", "", "TfrmZYSF_SFYJKTJ", SP, "0", BM},
    {"Action_BB_SFRBB", "收费员分支付方式统计", TJ "/收费员相关统计", "", "TfrmMZSF_SFYSF0_BB", CH, nullptr, 0},
    {"Action_BB_SFYMXBB", "收费员分会计科目统计", TJ "/收费员相关统计", "", "TfrmMZSF_SFYMX0_BB", CH, nullptr, 0},
    {"Action_BB_SFYTJ", "收费员分收费项目统计", TJ "/收费员相关统计", "", "TfrmZYSF_SFYMX0_LLXMTJ", SC, nullptr, 0},
    {"Action_POS_LSZCX", "收费员预交金POS流水帐", TJ "/收费员相关统计", "", "TFrmMZSF_POSLSZCX", BN, nullptr, 0},
    {"Action_SR_FHTJ", "住院收入复核统计", TJ, "", "TfrmMZSF_SRFH00_TJ0000", CH, nullptr, 0},
    {"Action_TJ_ZYPJMXTJ", "住院票据金额汇总", TJ, "", "TfrmZYSF_PJSYQK_TJBB00", CH, nullptr, 0},
    {"Action_TJ_SFYYBSF", "医保收费分收费员统计", TJ, "", "TfrmZYSF_YBSFMX_SFYTJ0", CH, nullptr, 0},
    {"Action_TJ_BYLXBRTJBQ", "本院离休病人统计(按病区)", TJ, "", "TFrmZYSF_TJ_BYLXBRTJBQ", CH, nullptr, 0},
    {"Action_TJ_BYLXBRTJBR", "本院离休病人统计(按病人)", TJ, "", "TFrmZYSF_TJ_BYLXBRTJBR", CH, nullptr, 0},
    {"Action_BB_ZYKSXMBB", "住院科室项目统计", TJ, "", "TfrmZYSF_ZYKSXM_BB", CH, nullptr, 0},
    {"Action_TJ_YSSZBRTJ", "医生收治病人工作量统计", TJ, "", "TfrmZYSF_YSSZBR_GZLTJ0", CH, nullptr, 0},
    {"Action_CLXMTJ", "材料项目统计", TJ, "", "Tfrm_clcxtj", CH, nullptr, 0},
    {"Action_TJ_YLZJTJ", "住院院内制剂药品统计", TJ, "", "TfrmMZSF_MZYNZJ_TJ0000", CH, nullptr, 0},
    {"actZY_TJ_SSBRXM", "手术病人费用统计表", TJ, "", "TfrmZYSF_SSBRFYTJ", CH, nullptr, 0},
    {"action_ZYSF_CYBRCJFYXX", "出院病人次均费用报表", TJ, "", "TFrmZYSF_CYBRCJFYXX", BN, nullptr, 0},
    {"Action_TJ_YSGZLBB", "医生工作量报表", TJ, "", "TFrm_YSGZLBB", BN, nullptr, 0},
    {"Action_CX_FYFKTJ", "科室费用分科核算统计", TJ, "", "TFrmZYSF_KSFYHSTJ", SC, nullptr, 0},
    {"Action_TJ_XMLSTJBB", "项目例数统计报表", TJ, "", "TFrmZYSF_XMLSTJ", DL, nullptr, 0},
    {"Action_TJ_MZZYTJ00", "员工工作量分配奖金", TJ, "", "TFrm_MZSF_YGGZLFPJJ", CH, nullptr, 0},
    {"Action_CX_SSMZTJ", "手术麻醉统计", TJ, "", "TfrmZYSF_SSMZTJ", BN, nullptr, 0},
    {"act_ZY_SBSHHZBB", "万元以上医疗设备收入汇总报表", TJ, "", "TFrmZYSF_BB_YLSBHZTJ", BN, nullptr, 0},
    {"Action_ZY_ZYJSDCX", "住院结算单查询", TJ, "", "TFrmMZSF_SFJSD0", BN, nullptr, 0},
    {"Action_ZY_DBZJSBB", "住院单病种结算报表", TJ, "", "TFrmZYSF_DBZJSBB", BN, nullptr, 0},
    {"Act_CX_ZYFYZHCX", "住院病人费用综合查询", TJ, "", "TFrmMZSF_FYZHCX", CH, nullptr, 0},
    {"Action_ZY_ZDDBZBB", "住院诊断单病种组统计报表", TJ, "", "TFrmZYSF_ZDDBZBBTJ", BN, nullptr, 0},

    // 报表
    {"Action_BB_YYJYEHZB", "住院预交金余额汇总报表", BB "/住院预交金", "", "TfrmZYSF_YJJYEHDB_TJ0000", CH, "住院预交金余额汇总报表", 0},
    {"Action_BB_YJJHZBB", "住院预交金余额分区报表", BB "/住院预交金", "", "TfrmZYSF_BQYJHZ_RBB000", CH, "住院预交金余额分区报表", 0},
    {"Action_BB_ZYYJJBB", "住院预交金余额明细报表", BB "/住院预交金", "", "TfrmZYSF_ZYYJJYEMX_RBB000", CH, nullptr, 0},
    {"Action_BB_YJJMXZ", "住院病人预交金明细账", BB "/住院预交金", "", "TfrmZYSF_YJJMXZ", CH, nullptr, 0},
    {"Action_BB_YJJYEHDB", "住院预交金余额核对报表", BB "/住院预交金", "", "TfrmZYSF_YJJYEHDB_TJ0000", CH, "住院预交金余额核对报表", 0},
    {"Action_BB_YJJMXHZ", "出院病人预交金明细账汇总表", BB "/住院预交金", "", "TfrmZYSF_BB_YJJMXHZB", CH, nullptr, 0},
    {"Action_ZY_YJJSTHZB", "住院预交金收退汇总报表", BB "/住院预交金", "", "TfrmZYSF_YJJST0_HZ0000", BN, nullptr, 0},
    {"Action_BB_ZYSRHZ", "住院收入汇总报表", BB "/住院记帐收入", "", "TfrmMZSF_MZSR00_BB", CH, nullptr, 0},
    {"Action_BB_BQSRTJ", "住院病区收入报表", BB "/住院记帐收入", "", "TfrmZYSF_KDBQ00_RBB000", CH, nullptr, 0},
    {"Action_TJ_ZYKSHZ", "住院科室收入报表", BB "/住院记帐收入", "", "TfrmMZSF_MZSRHZ_RBB000", CH, nullptr, 0},
    {"Action_TJ_ZYSR", "住院收入分科报表", BB "/住院记帐收入", "", "TfrmMZSF_MZSR00_RBB000", SC, nullptr, 0},
    {"Action_BB_ZYKSSRFCBB", "住院科室收入分成报表", BB "/住院记帐收入", "", "TfrmZYSF_ZYKSSRFCBB", CH, "科室收入", 0},
    {"Action_BB_ZYKSJJSRFPBB", "住院科室奖金收入分配报表", BB "/住院记帐收入", "", "TfrmZYSF_ZYKSSRFCBB", CH, "奖金收入", 0},
    {"Action_BB_ZQBRSR", "转区病人收入报表", BB "/住院记帐收入", "", "TFrmZYSF_BQHSXMSR_ZQBR00", CH, nullptr, 0},
    {"Action_BB_ZYRSRBB", "住院结算收入报表(费别-财务项目)", BB "/住院结算收入", "", "TfrmZYSF_BB_JSSRBB", CH, nullptr, 0},
    {"Action_BB_KSHSXMSR", "住院科室结算收入报表", BB "/住院结算收入", "", "TFrmZYSF_KSHSXMSR", CH, nullptr, 0},
    {"Action_BB_KSHSXMSR_TS", "住院科室结算收入报表(特殊)", BB "/住院结算收入", "", "TFrmZYSF_KSHSXMSR_TS", CH, nullptr, 0},
    {"Action_BB_YYJSSR", "住院结算收入分科报表", BB "/住院结算收入", "", "TfrmZYSF_YYJSSRBB", CH, nullptr, 0},
    {"Action_BB_KSXMTJ_JSBB", "结算收入特定项目统计报表", BB "/住院结算收入", "", "TfrmZYSF_TDXMTJ_JSBB000", CH, nullptr, 0},
    {"Action_BB_BQKSHSXMSR_TS", "住院病区科室结算收入报表(特殊)", BB "/住院结算收入", "", "TfrmZYSF_BQKSHSXMSR_TS", CH, nullptr, 0},
    {"Action_TJ_CYBRKSHSTJ", "出院病人(部分)科室核算统计", BB "/住院结算收入", "", "TfrmZYSF_CYBRKSHSTJ", CH, nullptr, 0},
    {"Action_TJ_ZYPJMXTJ", "住院票据金额汇总", BB "/住院结算收入", "", "TfrmZYSF_PJSYQK_TJBB00", CH, nullptr, 0},
    {"Action_BB_ZYSR00", "住院收入报表", BB "/住院结算收入", "", "TfrmZYSF_ZYSR00_BB", CH, nullptr, 0},
    {"Action_BB_BQWJSFY", "在院病人未结算费用(月)报表", BB "/住院病人费用", "", "TFrmZYSF_BB_BQWJSFY", CH, nullptr, 0},
    {"Action_TJ_ZYBRCWFY", "在院病人(财务)费用报表", BB "/住院病人费用", "", "TfrmZYSF_ZYBRCWFYTJ", CH, nullptr, 0},
    {"Action_BB_CYBRFYBB", "出院病人费用报表", BB "/住院病人费用", "", "TfrmZYSF_CYBRFY_BB", CH, nullptr, 0},
    {"Action_BB_CYQFBRBB", "欠费出院病人报表", BB "/住院病人费用", "", "TFrmZYSF_BB_CYQFBRBB", CH, nullptr, 0},
    {"Action_BB_CYBRQFBQ", "欠费出院病人分区报表", BB "/住院病人费用", "", "TFrmZYSF_BB_CYBRQFBQ", CH, nullptr, 0},
    {"Action_BB_CYBRQFXM", "欠费出院病人明细报表", BB "/住院病人费用", "", "TFrmZYSF_BB_CYBRQFXM", CH, nullptr, 0},
    {"Action_BB_ZYFYBDRBB", "住院费用变动日报表", BB "/住院病人费用", "", "TfrmMZSF_FYBD00_RBB000", CH, nullptr, 0},
    {"Action_BB_ZYBRFYMXZ", "住院病人费用明细账", BB "/住院病人费用", "", "TfrmZYSF_ZYFYMX_CIR000", CH, nullptr, 0},
    {"Action_BB_JSBRFYBB", "病人结算费用报表", BB "/住院病人费用", "", "TfrmZYSF_BB_JSBRFY", CH, nullptr, 0},
    {"Action_TJ_CYBRKSHSTJ", "出院病人(部分)科室核算统计", BB "/住院病人费用", "", "TfrmZYSF_CYBRKSHSTJ", CH, nullptr, 0},
    {"Action_BB_BRFYJMTJB", "住院收费减免统计报表", BB "/住院病人费用", "", "TfrmZYSF_FYJM00_RBB000", CH, nullptr, 0},
    {"Action_BB_BRFYTJ", "住院病人费用报表", BB "/住院病人费用", "", "TfrmZYSF_ZYBRFY_TJ0000", SC, nullptr, 0},
    {"Action_ZY_CYBRMXTJ", "出院病人医疗款及医药费明细报表", BB "/住院病人费用", "", "TfrmZYSF_CYBRYLFYMXTJ", CH, nullptr, 0},
    {"Action_ZYWJSFYTJ", "在院病人医疗款及费用明细报表", BB "/住院病人费用", "", "TfrmZYSF_ZYBRYLFYMXTJ", CH, nullptr, 0},
    {"Action_ZY_ZYBRJCFYTJB", "住院病人借床费用统计表", BB "/住院病人费用", "", "TfrmZYSF_ZYBRJCFYTJ", BN, nullptr, 0},
    {"Action_BB_SFYXJRJZ", "收费员现金日记账表", BB "/住院缴款报表", "", "TfrmMZSF_SFYXJRJZ", CH, nullptr, 0},
    {"Action_BB_SFYXJSRSHB", "收费员现金收入审核表", BB "/住院缴款报表", "", "TfrmZYSF_XJSRRBB_KJPZ00", CH, nullptr, 0},
    {"Action_BB_SFYXJJKB", "住院收费员现金缴款报表", BB "/住院缴款报表", "", "TfrmMZSF_SFYJKB_RBB000", CH, nullptr, 0},
    {"Action_TJ_SFYJKTJ", "收费员缴款汇总", BB "/住院缴款报表", "", "TfrmZYSF_SFYJKTJ", SP, "0", BM},
    {"Action_BB_YBCYBRJSTJB", "医保出院病人结算统计表", BB "/住院医保报表", "", "TFrmZYSF_YBCYBRJSTJB", CH, nullptr, 0},
    {"Action_BB_YBJSBB", "住院医保病人结算报表", BB "/住院医保报表", "", "TfrmZYSF_YBBRJS_RBB000", CH, nullptr, 0},
    {"Action_BB_YBJSBB_NEW", "住院医保病人报表", BB "/住院医保报表", "", "TFrmZYSF_YBBRJS_RBBNEW", CH, nullptr, 0},
    {"Action_ZY_XNHJSTJ", "农合结算分区统计报表", BB "/住院医保报表", "", "TfrmZYSF_XNHJSTJ", BN, nullptr, 0},
    {"Action_BB_PLMXXFGASRBB", "消防公安住院收入报表", BB "/公费、特约单位报表", "", "TFrmzysf_PLMXXFGASRBB", CH, nullptr, 0},
    {"Action_BB_TYDWBRMXBB", "特约单位病人费用明细报表", BB "/公费、特约单位报表", "", "TfrmZYSF_TYDWFY_MXBB", CH, nullptr, 0},
    {"Action_BB_BYZGBXCXBB", "住院医保病人结算明细报表", BB "/公费、特约单位报表", "", "TfrmZYSF_BYZGBXCXBB", CH, nullptr, 0},
    {"Action_BB_ZYBJBRFYHZ", "住院保健费用汇总日报表", BB "/公费、特约单位报表", "", "TFrmMZSF_BJBRFYHZBB", CH, nullptr, 0},
    {"Action_BB_YSZYFYHZB", "应收住院病人费用汇总表", BB "/住院应收费用", "", "TfrmZYSF_YSZYBRFY_RBB000", CH, "应收住院病人费用汇总报表", 0},
    {"Action_BB_YSZYFYFQB", "应收住院病人费用分区表", BB "/住院应收费用", "", "TfrmZYSF_BQYJHZ_RBB000", CH, "应收住院病人费用分区报表", 0},
    {"Action_BB_YSZYFYMXB", "应收住院病人费用明细表", BB "/住院应收费用", "", "TfrmZYSF_YSZYBRFYMX_RBB000", CH, nullptr, 0},
    {"Action_BB_YSZYFYHDB", "应收住院病人费用核对表", BB "/住院应收费用", "", "TfrmZYSF_YSZYBRFY_RBB000", CH, "应收住院病人费用核对报表", 0},
    {"Action_BB_PJSYQK", "住院票据使用情况报表", BB "/住院票据", "", "TfrmZYSF_ZYPJQK_RBB000", CH, nullptr, 0},
    {"Action_BB_ZYPJLYCX", "住院票据领用查询报表", BB "/住院票据", "", "TFrmMZSF_MZPJLYCX", WN, nullptr, 0},
    {"Action_BB_YJJFPRTJB", "预交金发票使用情况报表", BB "/住院票据", "", "TfrmZYSF_BB_YJJFPRTJB", CH, nullptr, 0},
    {"Action_BB_ZYFPSYQK", "住院发票使用情况统计", BB "/住院票据", "", "TfrmZYSF_ZYPJQK_TJ0000", CH, nullptr, 0},
    {"Action_CX_PJSYHXQK", "住院票据使用核销情况", BB "/住院票据", "", "TfrmZYSF_ZYPJSYHXQK", CH, nullptr, 0},
    {"Action_BB_ZYPJZFQK", "住院票据作废情况报表", BB "/住院票据", "", "TfrmZYSF_PJZFMX_BB", CH, "5", 0},
    {"Action_BB_ZYPJSTMX", "住院票据收退明细报表", BB "/住院票据", "", "TfrmZYSF_ZYPJHS_RBB000", CH, nullptr, 0},
    {"Action_TJ_zyysgzlbb", "住院医生工作量报表", BB "/住院工作量", "", "TfrmZYSF_YSGZLTJ", CH, nullptr, 0},
    {"Action_BB_SYYGZLTJ", "收银员工作量统计表", BB "/住院工作量", "", "TfrmZYSF_BB_SYYGZLTJ", CH, nullptr, 0},
    {"Action_TJ_ZYYSBFGZLTJ", "住院医生工作量统计(按数量)", BB "/住院工作量", "", "TfrmZYSF_ZYYSBFGZLTJ", CH, nullptr, 0},
    {"Action_BB_YSHSXMSRBB", "住院医生记帐(结算)收入报表", BB "/住院工作量", "", "TFrmZYSF_YSHSXMSR_BB", CH, nullptr, 0},
    {"Action_BB_ZYYSKDQKFXB", "住院医生开单情况分析表", BB "/住院工作量", "", "TfrmZYSF_YSKDQKFXB", CH, nullptr, 0},
    {"ACTION_HLGZLTJBB", "护理工作量统计报表", BB "/住院工作量", "", "TfrmBq_Hlgzltj", CH, nullptr, 0},
    {"Action_BB_SFYGZLHZ", "住院收费员工作量汇总表", BB "/住院工作量", "", "TFrmZYSF_SFYGZLHZ", BN, nullptr, 0},
    {"Action_BB_CWSYQKRB", "住院床位使用情况日报", BB "/住院床位使用", "", "TfrmZYSF_BB_CWSYQKRB", CH, nullptr, 0},
    {"Action_ZY_BCMXCX", "住院包床明细查询", BB "/住院床位使用", "", "TFrmZYSF_bcmxcx", CH, nullptr, 0},
    {"Action_ZY_FXJXMBB", "非现金项目报表", BB, "", "TFrmZYSF_FXJXMBB", BN, nullptr, 0},

    // 窗口
    {"N6", "平    铺", CK, "", "", SP, nullptr, PI},
    {"N59", "重    叠", CK, "", "", SP, nullptr, PI},
    {"N85", "关闭所有窗口", CK, "", "", SP, nullptr, PI},

    // 帮助
    {"N_HelpContents", "帮助内容", BZ, "", "", NO, nullptr, PI},
    {"N56", "计算器", BZ, "", "", SP, nullptr, PI},
    {"N4", "关于Wardfold", BZ, "", "", SP, nullptr, PI},

    // Actions that no menu item, tool-bar button or key invokes.
    {"Action_TJ_tsqddy", "Action_TJ_tsqddy", "", "", "TfrmZYSF_PrinttsRQD", CH, nullptr, 0},
    {"Action_BB_ZYYJJYEBB", "住院预缴金预额日报表", "", "", "TFrmZYSF_ZYYJJYEBB", CH, nullptr, 0},
    {"Action_TJ_YLZJYP", "住院院内制剂药品统计", "", "", "TfrmMZSF_MZYNZJ_TJ0000", CH, nullptr, 0},
    {"Action_ZY_XSEYCSJBC", "新生儿异常数据补传", "", "", "TFrmZYSF_XSEYCSJBC", BN, nullptr, 0},
    {"Action_Help_tool", "辅助查询工具", "", "", "", NO, nullptr, 0},
    {"Action_ZY_ZRZYFYCX", "择日住院费用查询", "", "", "", NO, nullptr, 0},
    {"Action_YW_FYDJYXQF", "费用录入（允许欠费）", "", "", "", NO, nullptr, 0},
};

#undef XT
#undef RY
#undef YJ
#undef FY
#undef ZH
#undef CX
#undef TJ
#undef BB
#undef CK
#undef BZ

}  // namespace

// Hands out the table itself, not a copy. The vector is constant and never grows, so references
// and pointers to its rows stay good for the rest of the run, and a menu item can keep the address
// of its own row. That matters for repeated names, where a later FindCommand would give the first
// row instead.
const std::vector<CommandDef>& CommandTable() { return kCommands; }

// Lists the captions apart from the table, so a menu's position does not depend on which rows
// exist. The list is a second copy of the texts in the caption macros, which are already undefined
// here. Both spellings must stay identical, down to the & and its letter, or the first part of a
// row's menu path no longer equals any entry. The access letters differ from one another, and a
// new caption should keep that so.
const QStringList& MainMenuCaptions() {
  // Built on the first call and shared by later ones. The literals become QString through Qt's
  // implicit conversion, which reads them as UTF-8, so this source has to be saved and compiled as
  // UTF-8. Turning on QT_NO_CAST_FROM_ASCII would stop this line from compiling.
  static const QStringList captions = {"系统维护(&U)", "入院管理(&M)", "预交金管理(&V)", "费用管理(&L)",
                                       "综合管理(&J)", "查询(&B)",     "统计(&T)",       "报表(&Z)",
                                       "窗口(&W)",     "帮助(&H)"};
  return captions;
}

// Looks the name up in a hash and gives back the address of the row, which the caller must not
// delete. The match is exact and case-sensitive, and the table mixes spellings such as Action_,
// action_, ACTION_ and act_, so a name has to be passed just as its row has it. Plain items are
// found too, for instance N56, so a caller concerned with rights still has to look at the flags.
const CommandDef* FindCommand(const QString& action) {
  // The lambda runs once, on the first call, and C++ makes concurrent first calls wait for it. The
  // index is never refreshed, which is sound only because the table cannot change. If rows ever
  // became editable at run time, both the index and the pointers in it would go stale.
  static const QHash<QString, const CommandDef*> index = [] {
    QHash<QString, const CommandDef*> h;
    // The loop variable must be a reference: with a copy, &c would point to a local that is gone
    // after each pass. The contains test is needed because QHash::insert replaces an existing
    // value, which would let the last row win. With it, Action_BB_BRFYTJ resolves to the row
    // captioned 住院病人费用统计, and the later one captioned 住院病人费用报表 is reachable only by walking the
    // table.
    for (const CommandDef& c : kCommands)
      if (!h.contains(QString::fromUtf8(c.action))) h.insert(QString::fromUtf8(c.action), &c);
    return h;
  }();
  // An unknown name yields nullptr, so callers have to test the result before using it. value()
  // does not insert the missing key, as a non-const operator[] would, so failed lookups leave the
  // shared index unchanged.
  return index.value(action, nullptr);
}

// Builds a fresh list on each call by walking the table from the top. Rows without a menu path are
// included, since an action may need a right although no item shows it: Action_YW_FYDJYXQF is in
// the result even though it has neither a menu nor a form.
QStringList CommandActionNames() {
  QStringList names;
  for (const CommandDef& c : kCommands) {
    // Tests the bit and not the whole value, so a row that combines PI with other flags would be
    // left out as well. Skipping comes before the duplicate check, so a plain item never takes the
    // place of an action.
    if (c.flags & PlainMenuItem) continue;
    const QString n = QString::fromUtf8(c.action);
    // The search through the list keeps first-appearance order, which a QSet would lose.
    // Action_TJ_CYBRKSHSTJ, for example, has two rows under the report menu and enters the list
    // once, at the place of the first. The cost grows with the square of the number of rows, which
    // is small for a table of this size; a caller that needs the names often should keep the
    // result.
    if (!names.contains(n)) names << n;
  }
  return names;
}

// Derives the name from the class alone, so the mode word plays no part: TfrmZYSF_DBQX00 gives
// frmZYSF_DBQX00 whether it is opened for 担保 or for 欠费. Code that looks for an open form by this
// name cannot tell the two uses apart.
QString ComponentName(const QString& className) {
  // Removes one capital T and nothing more, so TFormZYSF_SetParams becomes FormZYSF_SetParams, and
  // the differing case of Tfrm and TFrm survives as frm and Frm. Text without that first letter,
  // the empty class of a row included, comes back unchanged. The call is not repeatable in
  // general: a name that still starts with T after the first pass would lose another letter on the
  // second, so pass it class names only.
  return className.startsWith('T') ? className.mid(1) : className;
}

}  // namespace his
