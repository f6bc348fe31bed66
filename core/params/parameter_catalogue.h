#pragma once
// The catalogue of the typed system parameters: every value the parameter
// loader fills, with its code, conversion, built-in default, load group and
// whether an absent row resets it or carries the previous login's value over.
//
// The values are members of SystemParamValues (read as Params().ParamSFQYPOSJK);
// the table of ParameterCatalogue() is the one place that names their codes
// and defaults. Members start zeroed here and take the catalogue's defaults in
// InitialSystemParams().

#include <QString>
#include <QtGlobal>
#include <array>
#include <stdexcept>
#include <variant>
#include <vector>

namespace his {

struct SystemParamValues {
  // ---- Values of the load that are not rows of the catalogue.
  QString AutoHandInTime;  // automatic hand-in cut-off of the login hospital, "HH24:MI:SS"
  // Key names under which an insurance reply carries its configurable
  // amounts (index 1 to 50) and texts (index 1 to 8); index 0 is unused.
  std::array<QString, 51> YBExtraAmountKeys;
  std::array<QString, 9> YBExtraTextKeys;
  bool HasRailwayYB{};  // the railway insurance category 'Z' is configured
  QString SiteIdCopy;   // the installation's hospital id at the last load

  // ---- Values that a conversion of its own fills (see the conversions in parameter_catalogue.cpp).
  QString MoneyFormat;  // XT_JEQZ00: "0.0" when money is rounded to 角, else "0.00"
  QString ParamRQDGSCS;  // ZY_RQDGSCS: daily-bill summary layout, trimmed and upper-cased
  double RQDLayout1{}, RQDLayout2{}, RQDLayout3{}, RQDLayout4{}, RQDLayout5{}, RQDLayout6{};
  QString ParamYJJDTOPLEFT;  // ZY_YJJDTOPLEFT: deposit receipt position
  double YJJReceiptTop{}, YJJReceiptLeft{};
  double YJJRefundReceiptTop{}, YJJRefundReceiptLeft{};  // ZY_YJJTKDTOPLEFT
  QString ParamFPTHBJXX;  // ZY_FPTHBJXX: invoice replacement text, split at its first comma
  QString FPTHBJXXFirst, FPTHBJXXSecond;

  // ---- Operator settings (XT_YHCS00 of the logged-in operator).
  QString ImeName;  // HZSRF0: Chinese input method given to lookup edits
  // The lookup column the start checks derive from LookupCodeKindText:
  // 0 code, 1 name, 2 pinyin, 3 wubi.
  int LookupCodeKind = 0;
  // The match of lookup edits the start checks and the settings form derive
  // from LookupMatchModeText: 0 prefix ("Y"), 1 contains.
  int LookupMatchMode = 0;
  QString LookupCodeKindText;  // FZSRF0: default lookup column as a caption ("编码", "名称", "拼音码", "五笔码"); the start checks turn it into LookupCodeKind 0 to 3
  QString InvoicePrintMode;  // ZYFP00: invoices printed directly or through a preview
  QString YJJReceiptPrintMode;  // ZYYJJD: deposit receipts printed directly ("N" = through a preview)
  QString DailyBillForm;  // ZYRQD0: which daily-bill form is used (print or preview)
  QString HandInSlipMode;  // ZYJKD0: hand-in slips printed directly or previewed
  QString ShowToolbar;  // XSTBAR: toolbar shown ("Y"/"N")
  int LookupRowLimit{};  // RTNRUM: rows a lookup edit returns
  QString LookupMatchModeText;  // IPTDRT: lookup match direction as a caption
  QString InvoicingSystemOn;  // QYKPXT: use of the external invoicing system ("Y"/"N")
  QString PageWidth;  // SF_USER_PageWidth: report page width; the start checks fill a blank one from SF_PageWidth
  QString PageHeight;  // SF_USER_PageHeigh: report page length; filled from SF_PageHeigh when blank
  QString PageOrientation;  // SF_USER_PageDirect: report page orientation; filled from SF_PageDirect when blank
  QString YBPrinter;  // SF_YBPrinterM: insurance printer (only while blank)
  QString DailyBillPrinter;  // ZY_QDPRINTER: daily-bill printer (only while blank)
  QString WristbandPrinter;  // SF_WDPrinterM: wristband printer (only while blank)

  // ---- First list: one query over all its codes; the last row of a code wins.
  QString ReceiptNoMode;  // ZY_PJHSC0: "1": receipt and invoice numbers come from the cashier's receipt stock; else the number field starts at "0"
  QString ParamSFDYBASY;  // ZY_SFDYBASY: first character "Y" prints the medical-record front page at admission
  bool ParamSFHHXMMX{};  // ZY_SFHHXMMX
  QString ParamMRNZYH;  // ZY_MRNZYH: the inpatient number defaults to the medical-record number ("1")
  QString PrintYBInvoice;  // ZY_DYYBFP: not "1": settlement prints the deposit details on the invoice the insurer printed
  double ParamZHTYJE{};  // SF_ZHTYJE: patient-account stop amount
  double ParamZHBJJE{};  // SF_ZHBJJE: patient-account warning amount
  QString ParamYBJSTKD;  // ZY_YBJSTKD: print a refund slip after insurance settlement
  QString ParamSFYJS0_BZ0000;  // ZY_SFYJS0_BZ0000
  QString ParamWJZBNCY;  // ZY_WJZBNCY: "Y": discharge settlement stops with a message while the patient still has ward orders or drugs not billed or dispensed
  QString ParamPRINTSCALE;  // ZY_PRINTSCALE: "Y": grid-to-report builders scale column widths to the band width
  int ParamXTDBQX{};  // ZY_XTDBQX: longest guarantee in days from now (0 = no limit)
  int ParamXTQFQX{};  // ZY_XTQFQX: longest allowed arrears in days from now (0 = no limit)
  int ParamQXCYQX{};  // ZY_QXCYQX: days after discharge within which a discharge may be cancelled
  QString ParamRQDFPXMSFDY;  // ZY_RQDFPXMSFDY: "Y" adds the invoice-item summary block to daily bills
  QString ParamTKPAR0_CZY000;  // ZY_TKPAR0_CZY000: "Y": refund and re-settlement check the selected charges first
  QString ParamRQDZZ0_SETUP0;  // ZY_RQDZZ0_SETUP0: daily-bill layout family ("Y", "N", "NY", "YN", "FYQD")
  double ParamPageWidth{};  // SF_PageWidth: system report page width (operators without their own)
  double ParamPageHeigh{};  // SF_PageHeigh: system report page length
  QString ParamPageDirect;  // SF_PageDirect: system report page orientation ("0" portrait)
  QString ParamYTFSFYXCY;  // ZY_YTFSFYXCY
  QString StatStartTime;  // ZY_TJKSSJ: start time of day of report date ranges
  QString StatEndTime;  // ZY_TJJSSJ: end time of day of report date ranges
  QString ParamYBBRXB;  // SF_YBBRXB: sex code of insurance replies that admission turns into a fixed sex name
  double ParamFPWidth{};  // ZY_FPWidth: invoice paper width
  double ParamFPHeigh{};  // ZY_FPHeigh: invoice paper height
  QString ParamSYDJKYDBQF;  // ZY_SYDJKYDBQF: "Y" shows the guarantee and arrears buttons at admission with a card
  QString ParamPJLYXYLYQR;  // ZY_PJLYXYLYQR: "Y": editing receipt ranges needs the cashier's password confirmation
  QString ParamQDXXZHYE;  // XT_QDXXZHYE: daily bills show the account-balance line
  QString ParamQDXXZHYE_LX;  // XT_QDXXZHYE_LX: wording of that balance line ("0", "1", "2")
  QString ParamJKDSFTD;  // ZY_JKDSFTD: "Y": the report preview's overprint box ("套打(&T)") starts ticked for hand-in slips
  QString ParamJKSFAJJBSJ;  // ZY_JKSFAJJBSJ: "Y": the hand-in cut-off must equal the shift-change time
  QString ParamZYJKDGS0;  // ZY_ZYJKDGS0: hand-in slip format ("0" by the operator's ZYJKD0)
  QString ParamYJJDJGS;  // ZY_YJJDJGS: deposit receipt format
  QString ParamYBRQDFS;  // ZY_YBRQDFS
  QString ParamRYDJSFFZ;  // ZY_RYDJSFFZ: not "Y": the admission command opens the admission-with-card form
  bool ParamZY_SFZDXS{};  // SF_ZY_SFZDXS
  bool ParamJSTKAYJJFS{};  // ZY_JSTKAYJJFS
  bool ParamFBZHXTYZ{};  // ZY_FBZHXTYZ: on: a fee-category change is refused while the stay has open ward orders or billed items
  QString ParamCRYTJSFAKS;  // ZY_CRYTJSFAKS: not "Y": admission and discharge statistics select by ward instead of department
  QString ParamQDDYGJBMXSFS;  // ZY_QDDYGJBMXSFS: not "1": daily-bill detail shows the insurance item number in place of the national code where there is one
  QString ParamJSBBSFXSJCJE;  // ZY_JSBBSFXSJCJE
  QString ParamSFCFFP;  // SF_SFCFFP: split invoices
  int ParamFPTOP{};  // ZY_FPTOP: invoice top offset
  bool ParamAutoMatch{};  // YF_AutoMatch: "Y" after trimming
  QString ParamSFFSXM;  // ZY_SFFSXM
  QString ParamYBFPBH;  // ZY_YBFPBH
  bool ParamSFQZGSYB{};  // ZY_SFQZGSYB: "Y": insurance requests carry admission-category codes instead of the "sy" section prefix
  QString ParamZYFJF_YPNM00;  // YF_ZYFJF_YPNM00: drug number of the prescription surcharge ("0" = the surcharge box is hidden)
  bool ParamYBRYSFSYDT{};  // ZY_YBRYSFSYDT: on: a change to an insured fee category sends the current date and time as the admission date and time
  quint8 ParamCFMXJE_CZFS{};  // YF_CFMXJE_CZFS: mode (of RoundNumber) of prescription line amounts
  quint8 ParamCFMXJE_SRWS{};  // YF_CFMXJE_SRWS: decimals (of RoundNumber) of prescription line amounts
  quint8 ParamCFZJE_CZFS{};  // YF_CFZJE_CZFS: mode of prescription totals
  quint8 ParamCFZJE_SRWS_YB{};  // YF_CFZJE_SRWS_YB: decimals of prescription totals on that branch
  quint8 ParamCFZJE_SRWS{};  // YF_CFZJE_SRWS: decimals of prescription totals
  quint8 ParamCFZJE_CZFS_YB{};  // YF_CFZJE_CZFS_YB: mode of prescription totals on the second branch of the same form
  QString ParamXYCYTCF;  // XT_XYCYTCF
  QString ParamJMXMFS;  // ZY_JMXMFS
  QString ParamTFXYSHBZ;  // XT_TFXYSHBZ: charge refunds need approval
  QString ParamEJBBSFCF;  // ZY_EJBBSFCF: secondary reports split into sheets
  int ParamEJBBCFLS{};  // ZY_EJBBCFLS: columns per sheet of split secondary reports
  int ParamEJBBCFHS{};  // ZY_EJBBCFHS: rows per sheet of split secondary reports
  QString ParamJSSRTDXXTJBBSFCF;  // ZY_JSSRTDXXTJBBSFCF: "Y": a settlement statistics report is split into sheets
  int ParamJSSRTDXXTJBBCFLS{};  // ZY_JSSRTDXXTJBBCFLS: columns per sheet of that report
  int ParamJSSRTDXXTJBBCFHS{};  // ZY_JSSRTDXXTJBBCFHS: rows per sheet of that report
  QString ParamCYBRQFMXBB_SFCF;  // ZY_CYBRQFMXBB_SFCF: not "N": the arrears detail report is split into sheets
  int ParamCYBRQFMXBBLS{};  // ZY_CYBRQFMXBBLS: columns per sheet of that report
  int ParamCYBRQFMXBBHS{};  // ZY_CYBRQFMXBBHS: rows per sheet of that report
  double ParamRYDJTCTS{};  // ZY_RYDJTCTS: above 0: the admission date may lie at most this many days before the server date and never after it; 0 switches the check off
  QString ParamZYXTSFSYZLK;  // XT_ZYXTSFSYZLK: patient identification mode of the desk
  QString ParamZYXTSFSYZLKOverride;  // ZY_ZYXTSFSYZLK: replaces XT_ZYXTSFSYZLK when not "-1"
  QString ParamDYQBFP;  // ZY_DYQBFP: "Y" prints publicly funded patients' full invoices on blank paper
  bool ParamSFDYZLD{};  // ZY_SFDYZLD
  QString ParamYJJGS0_SFDYYE;  // ZY_YJJGS0_SFDYYE: "Y" prints the balance on the three-copy deposit slip
  QString ParamRQDMX0_ZFHB;  // ZY_RQDMX0_ZFHB: "Y" builds daily-bill detail with the insurance self-pay ratio
  QString ParamZYDJBLHPB;  // ZY_ZYDJBLHPB: not "Y": the case-number field of admission is shown as editable
  bool ParamZYHSFZDSC{};  // ZY_ZYHSFZDSC: true: admission fills the inpatient number from the named counter ZYH000
  QString ParamJKTQSJ;  // XT_JKTQSJ: minutes the hand-in cut-off must lie before the server time
  bool ParamSFDYTKTZS{};  // ZY_SFDYTKTZS
  bool ParamCXJSSFDYDJ{};  // ZY_CXJSSFDYDJ
  bool ParamSFDYJZD{};  // ZY_SFDYJZD
  bool ParamGFBRJKBXSRDW{};  // SF_GFBRJKBXSRDW: contracted-unit field of admission read-only for non-insurance fee categories
  bool ParamSFMHEYJKD{};  // ZY_SFGWFTJKD
  bool ParamVKYBCYJSXSYBZHZF{};  // ZY_VKYBCYJSXSYBZHZF: discharge settlement shows the personal-account payment of the regional insurance scheme
  char ParamTDXMTDKS_YXQF{};  // ZYSF_TDXMTDKS_YXQF: first character of the trimmed value
  char ParamPJWLYBNSY{};  // ZY_PJWLYBNSY: "Y": an invoice number other than "0" is looked up before printing
  int ParamPRINTBASYZDY{};  // ZY_PRINTBASYZDY: stored print template of the medical-record front page
  QString ParamSFQYCZPJKPJK;  // ZY_SFQYCZPJKPJK: fiscal electronic-invoice interface on
  int ParamKP_LJDLKPXTFS{};  // ZY_KP_LJDLKPXTFS: how to log in to the invoicing system
  QString ParamKP_ZYFPDYPLBH;  // ZY_KP_ZYFPDYPLBH: receipt kind used when invoices go through the invoicing system
  int ParamKP_FPZRDYMS{};  // ZY_KP_FPZRDYMS: a number passed to the invoicing system with each invoice it prints
  double ParamFPLEFT{};  // ZY_FPLEFT: invoice left offset
  QString ParamZYFPSFXSFYBF;  // ZY_ZYFPSFXSFYBF: not "Y": inpatient invoices leave the "非医保费:" label empty
  QString ParamYYBRSFYWFY;  // ZY_YYBRSFYWFY: "Y": a scheduled admission is refused while the patient has outpatient prescriptions not yet dispensed
  QString ParamMZCFBLTS;  // YF_MZCFBLTS: days back over which admission looks for a patient's open outpatient prescriptions
  QString ParamYBCYSFBXLRCYZD;  // BQ_YBCYSFBXLRCYZD
  QString ParamYBCYJSHZDCSBASY;  // ZY_YBCYJSHZDCSBASY
  QString ParamJZSRKSSRSFCF;  // ZY_JZSRKSSRSFCF: switch, columns and rows of splitting a department income report into sheets
  QString ParamJZSRKSSRSFZDZTJKD;  // ZY_JZSRKSSRSFZDZTJKD
  char ParamYBJKSFJHZHDK{};  // ZY_YBJKSFJHZHDK: "Y" (the character): settlement asks "是否医保代扣个人账户？"
  QString ParamRYDJMS;  // ZYSF_RYDJMS: "1": the admission form disables most personal-detail edits
  QString ParamRYDJMRBQ;  // ZYSF_RYDJMRBQ: ward preselected at admission ("0" none)
  QString ParamRYDJMRKS;  // ZYSF_RYDJMRKS: department preselected at admission ("0" none)
  QString ParamWSZBRSFKYXGRYXX;  // ZY_WSZBRSFKYXGRYXX: "N": the admission data of a stay with an insurance stay number cannot be edited (the admission is cancelled and made again)
  QString ParamHLGZLTJSXZDY;  // BQ_HLGZLTJSXZDY
  int ParamKHLGZLTJZDYID{};  // BQ_KHLGZLTJZDYID: user-defined report that prints the nursing-workload statistics
  QString ParamJKJZSJSZHZ;  // ZY_JKJZSJSZHZ
  QString ParamJKRQXSSFAQDRBFS;  // ZY_JKRQXSSFAQDRBFS: "Y": the format "3" cash income sheet shows one day before the hand-in as its period

  // ---- Single reads: one query per code, first row only, in table order.
  bool ParamSFYDDYJ{};  // ZY_SFYDDYJ: "Y" makes the invoice printer the default printer while invoices print
  QString ParamBASYDYZDYST;  // ZY_BASYDYZDYST: view feeding the medical-record front page ("0" = built-in query)
  QString ParamLXBRSFKYYF;  // ZY_LXBRSFKYYF
  bool ParamSFPTCYHZRQDGS{};  // ZY_SFPTCYHZRQDGS
  bool ParamRQDSFABRFYDY{};  // ZY_RQDSFABRFYDY: true: each group of the daily-bill print starts on a new page
  bool ParamBRNLSFXSDY{};  // ZY_BRNLSFXSDY: off: admission and patient forms show the age in years only (the months and days edits are hidden)
  QString ParamRQDSJD;  // ZY_RQDSJD: cut-off time printed on daily bills
  QString ParamKP_KPYHDYFS;  // ZY_KP_KPYHDYFS: where the invoicing-system login comes from
  QString ParamRQDBRPXFS;  // ZY_RQDBRPXFS: sort order of daily-bill queries (1 department, 2 ward, 3 bed, 4 sort number)
  QString ParamRQDSFMYDYYTYW;  // ZY_RQDSFMYDYYTYW: daily-bill summaries repeat page header and footer ("Y")
  QString ParamRQDSFXS0XM;  // ZY_RQDSFXS0XM: "N": daily bills leave out items whose total is 0
  int ParamPRINTYJJPJZDY{};  // ZY_PRINTYJJPJZDY: stored print template of deposit receipts (0 = none)
  int ParamPRINTYJJPJTKZDY{};  // ZY_PRINTYJJPJTKZDY: stored print template of deposit refund receipts (0 = none)
  QString ParamYJJDSFTD;  // ZY_YJJDSFTD: the same for deposit receipts
  QString ParamYJJTKDSFTD;  // ZY_YJJTKDSFTD: the same for deposit refund receipts
  QString ParamBRCYJSSFXXCYSH;  // ZY_BRCYJSSFXXCYSH: "Y": discharge settlement requires the discharge audit first
  QString ParamRQDSFXSZFBL;  // ZY_RQDSFXSZFBL: daily bills show the self-pay ratio column
  double ParamYJJFXJZFZDXE{};  // ZY_YJJFXJZFZDXE: minimum amount of a non-cash deposit payment
  QString ParamJHFPSFTD;  // ZY_JHFPSFTD: the same for audit copies
  double ParamYJJJKZGXE{};  // ZY_YJJJKZGXE: maximum amount of one deposit payment (0 = no limit)
  QString ParamCXJSSFSPYCXJSFKCL;  // ZY_CXJSSFSPYCXJSFKCL: re-settlement refunds need approval ("Y")
  QString ParamFZFPDYPJXHLX;  // ZY_FZFPDYPJXHLX
  int ParamZDY_ZYBRWJSFYBB{};  // ZY_ZDY_ZYBRWJSFYBB: above 0: number of the user-defined report that a statistics form prints (its print button shown)
  QString ParamHZYL_SFQYHZYLJK;  // ZY_HZYL_SFQYHZYLJK: cooperative-medical interface on
  QString ParamHZYL_DATAPATH;  // ZY_HZYL_DATAPATH: folder of the cooperative-medical data files
  QString ParamHZYL_HZYLBRFB;  // ZY_HZYL_HZYLBRFB: fee category of cooperative-medical patients
  QString ParamKP_CXZRSFZFYFP;  // ZY_KP_CXZRSFZFYFP: "N": voiding does not void the invoice in the invoicing system
  QString ParamSFTSDYZSFP;  // ZY_SFTSDYZSFP
  QString ParamCYSFTSSRJBZD;  // ZY_CYSFTSSRJBZD
  QString ParamBASSMZXXSFSFCLR;  // ZY_BASSMZXXSFSFCLR
  QString ParamSFSYFPXMZMYHJM;  // ZY_SFSYFPXMZMYHJM
  QString ParamYYIDPDDLKS;  // ZY_YYIDPDDLKS: the login department must belong to the configured hospital
  QString ParamRQDZZ0_FQYY;  // ZY_RQDZZ0_FQYY
  QString ParamSFXSXJ;  // ZY_SFXSXJ
  QString ParamZYRDSFXSJMJE;  // ZY_ZYRDSFXSJMJE: daily bills show the reduction amount
  QString ParamFPGE00;  // ZY_FPGE00: inpatient invoice layout
  QString ParamSFYXQXRYDJ;  // ZY_SFYXQXRYDJ: "N": cancelling an admission is refused once the admission lies more than 24 hours back
  QString ParamMRNZYHFZSFYZ;  // ZY_MRNZYHFZSFYZ: mode of the inpatient-number check at admission ("Y", "N", "YN", "YNN")
  QString ParamSFCSSYFMBQBM;  // ZY_SFCSSYFMBQBM: "Y": maternity admissions ask whether the delivery is normal to choose the disease code
  QString ParamBDFPQDSFHBXTXM;  // ZY_BDFPQDSFHBXTXM
  QString ParamNHSYBRSFAPTLBRY;  // ZY_NHSYBRSFAPTLBRY: "Y" treats rural-scheme maternity patients like ordinary ones at admission
  QString ParamQDZFBLSFYBBL;  // ZY_QDZFBLSFYBBL: which ratio the daily bill's ratio column shows
  QString ParamLSCLSFXZ;  // ZY_LSCLSFXZ
  QString ParamSFXSYJSBZ;  // ZY_SFXSYJSBZ
  QString ParamSFXMYBJK;  // ZY_SFXMYBJK: "Y": admission card swipes first ask about work-injury patients
  int ParamSBGSJZFYSPTS{};  // ZY_SBGSJZFYSPTS: days of the work-injury review period at the insurance centre, checked when a discharge is cancelled
  QString ParamYLJGBH;  // ZY_YLJGBH
  QString ParamRYDJSFPDTMBR;  // ZY_RYDJSFPDTMBR: "Y": at admission, a typed name that matches a patient with a stay opens the patient finder on those patients
  QString ParamRQDZFBLSFTXNJYY;  // ZY_RQDZFBLSFTXNJYY: "Y": daily-bill detail shows insurance category with the ratio
  QString ParamRYDJZYYSSFYSR;  // ZY_RYDJZYYSSFYSR: "Y": admission checks the admitting doctor field
  QString ParamZFYJJSFXZDTZF;  // ZY_ZFYJJSFXZDTZF: "Y": a deposit receipt may be voided only on the day it was issued
  QString ParamQDSFDYZFJE;  // ZY_QDSFDYZFJE: daily bills print the self-pay amount

  // ---- Second list: one query, read after the insurance reply keys.
  QString ParamCSBSYBFPSFFKCL;  // ZY_CSBSYBFPSFFKCL
  int ParamPRINTYYFYMXZZDY{};  // ZY_PRINTYYFYMXZZDY: print template of the patient charge ledger
  QString ParamWCKSFYXCYJS;  // ZY_WCKSFYXCYJS
  QString ParamSFQYBASYCSJK;  // ZY_SFQYBASYCSJK: mode of the case-summary upload interface ("M", "R" or other)
  QString ParamJKDSFSYFR3XS;  // ZY_JKDSFSYFR3XS: hand-in slip through a report template
  QString ParamSFYJKTJ_SFCF;  // ZY_SFYJKTJ_SFCF: not "N": the cashier hand-in statistics are split into sheets
  int ParamSFYJKTJLS{};  // ZY_SFYJKTJLS: columns per sheet of those statistics
  int ParamSFYJKTJHS{};  // ZY_SFYJKTJHS: rows per sheet of those statistics
  QString ParamYXLFYZFBRCYJS;  // ZY_YXLFYZFBRCYJS
  QString ParamQDHZSHTSDY;  // ZY_QDHZSHTSDY: "Y": printing a daily bill asks "特殊清单打印(Y)，还是正常清单打印(N)"
  QString ParamZYYSJZSRXSCYRS;  // ZY_ZYYSJZSRXSCYRS
  QString ParamNHBRSFCSJBZD;  // ZY_NHBRSFCSJBZD
  QString ParamJKJHSFXSJKDH;  // ZY_JKJHSFXSJKDH: not "N": the hand-in audit shows the hand-in number
  QString ParamZYBRSFKYZHBRID;  // ZY_ZYBRSFKYZHBRID: "N": the patient-id conversion is refused while either patient is in hospital
  QString ParamFPRQDYSFXSDYRQ;  // ZY_FPRQDYSFXSDYRQ: not "Y": invoices print the settlement date
  QString ParamXNHBRSFCSICKH;  // ZY_XNHBRSFCSICKH: how a rural-scheme patient's identity is sent in insurance requests
  QString ParamYJJYHKTCSFYXJTC;  // ZY_YJJYHKTCSFYXJTC: not "Y": the hand-in slip lists the deposit totals by payment method
  double ParamRYDJZDCSDBJE{};  // ZY_RYDJZDCSDBJE: above 0: admission records a guarantee of this amount
  QString ParamBRLDTJ_BQ_KS;  // ZY_BRLDTJ_BQ_KS: "Y": the patient-flow statistics offer the ward-department grouping
  QString ParamYJJYEMXBTITLE;  // ZY_YJJYEMXBTITLE: not "N": the deposit balance detail grid has no footer row
  QString ParamJKRQXSSFALNYYFS;  // ZY_JKRQXSSFALNYYFS
  QString ParamNHBRSFFSCYDJRQ;  // ZY_NHBRSFFSCYDJRQ: other than "Y", "Q" and "M": rural-scheme requests carry the discharge date (cyrq00=)
  QString ParamNBBRXB;  // ZY_NBBRXB: sex code of rural-scheme replies that admission turns into a fixed sex name
  QString ParamYBFSRYKSSFSYBQ;  // ZY_YBFSRYKSSFSYBQ: "Y" sends the ward as admitting department in insurance admission requests
  QString ParamQDDYSFMRQTDYJ;  // ZY_QDDYSFMRQTDYJ: "Y" makes the daily-bill printer the default printer before daily bills print
  QString ParamZFZYBXMTSSB;  // ZY_ZFZYBXMTSSB: "Y": a fee-category change fails when the patient's name differs from the insurance centre's; otherwise the cashier is asked
  QString ParamJKRQSFGBCXGJKRQ;  // ZY_JKRQSFGBCXGJKRQ: "Y" moves the hand-in date to the next day after the shift-change time
  QString ParamZFBRXB;  // ZY_ZFBRXB: default sex of a new self-pay patient ("0", "1", "3")
  double ParamBASY_LEFTPAGE{};  // ZY_BASY_LEFTPAGE
  double ParamBASY_TOPPAGE{};  // ZY_BASY_TOPPAGE
  QString ParamPJJHYJJSFXSCXLL;  // ZY_PJJHYJJSFXSCXLL
  QString ParamMZFPPDSFXYBR;  // SF_MZFPPDSFXYBR
  QString ParamCYJSTKAYJJ;  // ZY_CYJSTKAYJJ: "Y" or "YN": discharge settlement asks "是否打印汇总清单?"
  QString ParamJKDYFWSFYZTYZDZ;  // ZY_JKDYFWSFYZTYZDZ: "Y": the service range of an admission must be an entry of the general dictionary
  QString ParamFZFZYBSFXZ;  // ZY_FZFZYBSFXZ: "Y": a stay that is not self-pay must become self-pay before it can become insured
  QString ParamYBCXJZRQ;  // ZY_YBCXJZRQ
  int ParamYBFSKSMCZDHZS{};  // ZY_YBFSKSMCZDHZS
  QString ParamNHBRSFMRXM;  // ZY_NHBRSFMRXM: not "Y": a rural cooperative request asks for the patient's name ("请输入该合作医疗病人姓名:")
  QString ParamFYGZJSSFTSJX;  // ZY_FYGZJSSFTSJX
  QString ParamSFSYSFXMZMYHJM;  // SF_SFSYSFXMZMYHJM: "Y" prints the reduction amount on invoices and counts it in re-settlement
  QString ParamYJJSKDJXSZLCK;  // ZY_YJJSKDJXSZLCK: "Y": taking a cash deposit opens the change window ("现金找零")
  QString ParamYJJCKDGS;  // ZY_YJJCKDGS
  QString ParamZYBRFBXGYB;  // ZY_ZYBRFBXGYB: "Y": choosing the insured category clears the insurance centre, which then comes from the card swipe
  QString ParamXNHCSLX;  // ZY_XNHCSLX: rural-scheme transfer kind
  QString ParamGFMZFYWJSSFYXRY;  // ZY_GFMZFYWJSSFYXRY: "N": a publicly funded patient (fee category 11) with unsettled outpatient charges cannot be admitted
  QString ParamSFBKGFBR;  // ZY_SFBKGFBR
  QString ParamBRCYJSTS;  // ZY_BRCYJSTS: "Y": a failed insurance discharge registration is reported with "医保病人出院登记不成功，请重新进行出院登记!"
  QString ParamXNHFZXMC;  // ZY_XNHFZXMC
  QString ParamZYRQDHZJMJE;  // ZY_ZYRQDHZJMJE
  QString ParamZYBRXXWFSBASFBHXNH;  // ZY_ZYBRXXWFSBASFBHXNH: "N": the list of case summaries not yet sent leaves out rural cooperative patients
  QString ParamXNHBRSFXSYBZHJE;  // ZY_XNHBRSFXSYBZHJE
  QString ParamHSFPJGS;  // ZY_HSFPJGS: "Y" prints the second receipt through a report template
  QString ParamCYJSSFTSSNBBR;  // ZY_CYJSSFTSSNBBR: "Y" makes discharge settlement ask about provincial rural-scheme patients
  QString ParamQDDYSFGJNRCDZDHH;  // ZY_QDDYSFGJNRCDZDHH: not "Y": daily bills do not stretch long item texts
  QString ParamKZMZFBBRCFFP;  // ZY_KZMZFBBRCFFP: patient category whose settlement invoices are split
  QString ParamYBBRCYJSSFBCWJ;  // ZY_YBBRCYJSSFBCWJ: "Y" keeps a copy of every insurance request and reply
  QString ParamMZSFYSZJHM;  // SF_MZSFYSZJHM: unless "Y", insurance requests carry admission and discharge department names
  QString ParamYBSFFSGHKSBM;  // SF_YBSFFSGHKSBM: "Y" sends department code and doctor id in insurance requests
  QString ParamTJKSSJ;  // SF_TJKSSJ: start time preset in a statistics form
  QString ParamTJJSSJ;  // SF_TJJSSJ: end time preset in that form

  // ---- Store reads: GetCS of the parameter store with the default; reset at each load.
  QString ParamCLXMSPDJSX;  // ZY_CLXMSPDJSX
  QString ParamZXYSSFMRKDYS;  // ZY_ZXYSSFMRKDYS
  QString ParamBRCYFPDYLX;  // ZY_BRCYFPDYLX: discharge invoice print kind ("Y" invoice, "M" certificate, other none)
  QString ParamSFQYPOSJK;  // ZY_SFQYPOSJK: bank POS interface on
  QString ParamZFBRFSBASY;  // ZY_ZFBRFSBASY: case-summary upload switch
  QString ParamYBDBZJSJK;  // ZY_YBDBZJSJK: insurance single-disease settlement interface ("M" on)
  QString ParamDBZCEFKJS;  // ZY_DBZCEFKJS: single-disease settlement by quota ("Y", "M", "P"; "N" off)
  QString ParamDBZJSCESFFSYB;  // ZY_DBZJSCESFFSYB
  QString ParamYKHTKJKTS;  // ZY_YKHTKJKTS
  QString ParamYHKTKYXCSSZ;  // ZY_YHKTKYXCSSZ: bank-card refunds allowed with the POS interface ("Y")
  QString ParamYBNDJSLXJZRQ;  // ZY_YBNDJSLXJZRQ: mode and date of the insurance annual settlement, comma-separated
  QString ParamSFQYSYJK;  // ZY_SFQYSYJK: which stays use the maternity interface ("0" to "5")
  QString ParamCYZTLXSFFSBM;  // ZY_CYZTLXSFFSBM: which stays send the discharge outcome as a code ("0" to "5")
  QString ParamMZFPXZYYIDWH;  // ZY_MZFPXZYYIDWH: comma list of hospital ids whose cashiers choose the invoice template
  QString ParamQDZHYEYYID;  // ZY_QDZHYEYYID: the hospital id whose departments' daily bills state the account balance at the bill day's end and whose settlement bills are dated by the stay, ordered by national code and priced at the list price; its query window orders the coded lines by national code and opens on patients in hospital with wards only (empty: none)
  QString ParamQDYBYETSYYID;  // ZY_QDYBYETSYYID: the hospital id whose daily bills note that an insured patient's balance leaves out the deductible (empty: none)
  QString ParamRYDJSFBFYBFYB;  // ZY_RYDJSFBFYBFYB: "Y": admission works from the swiped insurance card (card-driven panel, card swipe before saving); otherwise the category radio buttons are shown
  QString ParamFYBBRRYDJSFQBDK;  // ZY_FYBBRRYDJSFQBDK: "Y": the admission form enables its read-card button
  QString ParamGSSYJKQY;  // ZY_GSSYJKQY: work-injury and maternity interface (unless "N")
  QString ParamRYLBSFFSBM;  // ZY_RYLBSFFSBM: admission category sent through a dictionary mapping ("Y", "M", "P", "Q", "R")
  QString ParamZDWSWDJSFJS;  // ZY_ZDWSWDJSFJS
  QString ParamSFKQPJXT;  // SF_SFKQPJXT: service-evaluation recording on
  QString ParamSFQYXPJJK;  // ZY_SFQYXPJJK: new fiscal bill interface ("Y" or "M" on)
  QString ParamCYJSYHKTC;  // ZY_CYJSYHKTC: bank-card refund at discharge: switch, then days back
  QString ParamSFQYBJYBJK;  // ZY_SFQYBJYBJK: "Y": settlement enables the option of the third insurance interface
  QString ParamSFBCYBJKRZ;  // ZY_SFBCYBJKRZ: "Y" keeps a copy of every insurance exchange file
  QString ParamJSSFZJYXZTS;  // ZY_JSSFZJYXZTS: identity-number check: scenario code, then reaction ("N", "Y", "M")
  QString ParamXSEYBDJ;  // ZY_XSEYBDJ: newborn insurance registration on
  QString ParamCZWFYLSCFBNCYJS;  // ZY_CZWFYLSCFBNCYJS
  QString ParamCYJSXZTFZFFS;  // ZY_CYJSXZTFZFFS: cashier chooses how money due back at discharge is paid ("Y", "M")
  QString ParamDBZXZJMXZ;  // ZY_DBZXZJMXZ
  QString ParamDBZJSFPDYGS;  // ZY_DBZJSFPDYGS: own invoice format for single-disease settlements
  QString ParamDBZDJXTKZ;  // ZY_DBZDJXTKZ: single-disease registration control; "N" and "P" keep the single-disease edit of the inpatient information form disabled
  QString ParamDBZZFBRJKQY;  // ZY_DBZZFBRJKQY: forced to "N" unless ZY_YBDBZJSJK is "M"
  QString ParamSFFSDBZBM0;  // ZY_SFFSDBZBM0: send the single-disease code in insurance requests; any value but "N" is held as "Y"
  QString ParamXNHBRYJSSFSYXJKBZ;  // ZY_XNHBRYJSSFSYXJKBZ: rural-scheme pre-settlement uses the new interface section
  QString ParamQYQFDXTZ;  // ZY_QYQFDXTZ

  bool operator==(const SystemParamValues&) const = default;
};

// What one load works on: a copy of the values plus the session's two
// printers that an operator setting may fill. It becomes the session's only
// when the whole load succeeded.
struct ParamWork {
  SystemParamValues v;
  QString InvoicePrinter;
  QString OtherPrinter;
};

enum class ParamGroup { Operator, FirstList, SingleRead, SecondList, StoreRead };

enum class ParamConversion {
  Text,              // as stored
  TextTrim,          // trimmed
  TextUpper,         // upper-cased
  TextTrimUpper,     // trimmed and upper-cased
  Bool,              // true only for exactly "Y"
  BoolTrim,          // "Y" after trimming
  BoolTrimUpper,     // "Y" after trimming and upper-casing
  Integer,           // a whole number; anything else is an error naming the parameter
  IntegerOrDefault,  // a whole number, the default when it does not convert
  SmallInt,          // a whole number from 0 to 255; one outside that range is ignored
  Float,             // a number; anything else is an error naming the parameter
  FloatOrDefault,    // a number, the default when it does not convert
  Char,              // the first character of the value
  CharTrim,          // the first character of the trimmed value
  Special,           // a conversion of its own
};

enum class ParamRule {
  Keep,       // an absent row keeps the value the previous login left
  Reset,      // every load sets the default when the row is absent
  FillBlank,  // (printers) the setting only fills a printer that is still blank
};

struct SpecialConversion {
  void (*initial)(SystemParamValues& v);
  void (*apply)(ParamWork& w, const QString& value);
  void (*absent)(ParamWork& w);  // nullptr: an absent row changes nothing
};

using ParamTarget = std::variant<std::monostate, QString& (*)(ParamWork&), bool& (*)(ParamWork&),
                                 int& (*)(ParamWork&), double& (*)(ParamWork&), quint8& (*)(ParamWork&),
                                 char& (*)(ParamWork&)>;

struct ParamEntry {
  ParamGroup group;
  const char* code;          // NAME00 of XT_XTCS00 (or of XT_YHCS00 for operator settings)
  const char* holder;        // the value(s) that hold it
  ParamTarget target;        // empty for a special conversion
  ParamConversion type;
  const char* defaultValue;  // the value before the first load, as text ("true", "10", "N")
  ParamRule rule;
  const SpecialConversion* special = nullptr;
};

// A parameter that could not be loaded: the parameter's code (or the table
// being read) and the operator's text naming it.
class ParameterLoadError : public std::runtime_error {
 public:
  ParameterLoadError(const QString& code, const QString& text)
      : std::runtime_error(text.toStdString()), code_(code), text_(text) {}
  const QString& code() const { return code_; }
  const QString& text() const { return text_; }

 private:
  QString code_;
  QString text_;
};

// Every entry, in load order: operator settings, first list, single reads,
// second list, store reads.
const std::vector<ParamEntry>& ParameterCatalogue();
// The entry of a code in a group; nullptr when the group has none.
const ParamEntry* FindParameter(ParamGroup group, const QString& code);

// The values before the first load: every entry's default.
SystemParamValues InitialSystemParams();
// Sets an entry's value to its default (a special entry: its absent rule).
void ApplyParameterDefault(const ParamEntry& e, ParamWork& w);
// Sets an entry from a stored value. Throws ParameterLoadError for a value
// that an Integer, SmallInt or Float entry cannot take.
void ApplyParameterValue(const ParamEntry& e, ParamWork& w, const QString& value);

}  // namespace his
