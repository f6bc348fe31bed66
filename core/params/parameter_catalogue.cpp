/*
 * Keeps the table of parameters and turns their stored texts into typed values inside a ParamWork.
 * InitialSystemParams gives the entries their starting values. After that a caller finds an entry
 * with FindParameter, or walks ParameterCatalogue, and passes it to ApplyParameterValue with a
 * text or to ApplyParameterDefault without one. Plain types are written through ref, compound ones
 * through the entry's SpecialConversion. The order of the entries matters, since one of them can
 * copy what an earlier one has set.
 */
#include "core/params/parameter_catalogue.h"

#include <QHash>
#include <QtDebug>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/base/trace_log.h"

namespace his {

namespace {

// Blanks around the number are ignored; a blank text or one with anything left over gives no
// result. QString converts by the C locale, so "193.4" reads the same on every workstation and
// "193,4" is refused.
std::optional<double> toNumber(const QString& text) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  // The conversion accepts "inf" and "nan" as numbers; the second test keeps them out of widths,
  // amounts and positions.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Takes whole numbers within the range of int: "8" and " 25 " are read, "8.0" and "3000000000" are
// not. Nothing is rounded or cut off to make a text fit.
std::optional<int> toWhole(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// 0 for a blank text or one that is not a number (positions of receipts).
double numberOrZero(const QString& text) { return toNumber(text).value_or(0.0); }

// Gives '\0' for an empty text and, through toLatin1, for a first character outside Latin-1. It
// does not trim, so the caller decides whether a leading blank counts as the character.
char firstChar(const QString& text) { return text.isEmpty() ? '\0' : text.at(0).toLatin1(); }

// Names the kind of parameter, its code and the stored text in the message, so that the faulty row
// can be found, and gives the code to the exception separately. The function never returns, which
// is what lets its callers dereference their optional straight after the test.
[[noreturn]] void badValue(const ParamEntry& e, const QString& value, const QString& what) {
  const QString code = QString::fromLatin1(e.code);
  const QString kind = e.group == ParamGroup::Operator ? QStringLiteral("操作员参数") : QStringLiteral("系统参数");
  // One arg call puts in all four texts, so a "%1" inside the stored value stays as it is and is
  // not replaced in turn.
  throw ParameterLoadError(code, QStringLiteral("%1 %2 的值“%3”%4，系统参数未能装载，请联系系统管理员改正。")
                                     .arg(kind, code, value, what));
}

// A value the entry cannot hold that the load passes over: one line on the
// program's log and, when the workstation keeps one, in the trace log, so
// that a wrong setting can be found.
void traceRefusedValue(const ParamEntry& e, const QString& value, const QString& what) {
  const QString kind = e.group == ParamGroup::Operator ? QStringLiteral("操作员参数") : QStringLiteral("系统参数");
  const QString line = QStringLiteral("%1 %2 的值“%3”%4，未采用，保留原值")
                           .arg(kind, QString::fromLatin1(e.code), value, what);
  qWarning().noquote() << line;
  // A trace log that cannot be written costs only another warning. Letting the runtime_error out
  // would stop the load over a value that is meant to be passed over.
  try {
    WriteTraceLog(QStringLiteral("参数装载"), line, kind);
  } catch (const std::runtime_error& error) {
    qWarning().noquote() << error.what();
  }
}

// ---- Conversions that are more than a type.

// XT_JEQZ00: money rounded to 角 ("0.0") or to 分 ("0.00").
const SpecialConversion kMoneyFormatConversion{
    [](SystemParamValues& v) { v.MoneyFormat = QStringLiteral("0.0"); },
    [](ParamWork& w, const QString& value) {
      // Only the exact text "角" selects one decimal. Other texts, including an empty one or one
      // with a blank beside the character, select two. The starting value, before a row is
      // applied, is one decimal.
      w.v.MoneyFormat = value == QStringLiteral("角") ? QStringLiteral("0.0") : QStringLiteral("0.00");
    },
    nullptr};

// ZY_RQDGSCS: the summary layout text and its six numbers. The numbers come
// from the untrimmed text, five comma-ended fields and the rest; a field that
// is missing or not a number takes its own fallback.
const SpecialConversion kDailyBillLayoutConversion{
    [](SystemParamValues& v) {
      // Three sets of numbers exist, and they differ in the first two. Without a row these
      // starting values stay: 215 and 270. An empty value gives 210 and 270, and single fields
      // that cannot be read fall back to 270 and 215. The other four are 10 in each set.
      v.ParamRQDGSCS.clear();
      v.RQDLayout1 = 215, v.RQDLayout2 = 270, v.RQDLayout3 = 10, v.RQDLayout4 = 10, v.RQDLayout5 = 10,
      v.RQDLayout6 = 10;
    },
    [](ParamWork& w, const QString& value) {
      SystemParamValues& v = w.v;
      v.ParamRQDGSCS = value.trimmed().toUpper();
      double* const out[6] = {&v.RQDLayout1, &v.RQDLayout2, &v.RQDLayout3,
                              &v.RQDLayout4, &v.RQDLayout5, &v.RQDLayout6};
      // This tests the untrimmed text. A value made of blanks is not empty, so it runs through the
      // loop and ends with the fallbacks 270, 215, 10, 10, 10, 10.
      if (value.isEmpty()) {
        const double empty[6] = {210, 270, 10, 10, 10, 10};
        for (int i = 0; i < 6; ++i) *out[i] = empty[i];
        return;
      }
      const double fallback[6] = {270, 215, 10, 10, 10, 10};
      QString rest = value;
      // Each of the first five fields needs a comma after it. "200,260,12,11,9,8" fills the six
      // numbers in turn. With "200,260" the first is 200; no comma follows "260", so fields two to
      // five take 215, 10, 10 and 10, and the sixth reads what is left, 260.
      for (int i = 0; i < 6; ++i) {
        QString field;
        // The last field is the whole remainder, commas included. If a seventh number follows, the
        // remainder is a text like "8,7", which is not a number, and the fallback 10 is used.
        if (i == 5) {
          field = rest;
        } else {
          const int comma = rest.indexOf(',');
          if (comma >= 0) {
            field = rest.left(comma);
            rest = rest.mid(comma + 1);
          }
        }
        *out[i] = toNumber(field).value_or(fallback[i]);
      }
    },
    nullptr};

// "top,left": the top before the first comma (0 without one), the left from at
// most the two characters after it (the first two characters without one).
void receiptPosition(const QString& trimmed, double& top, double& left) {
  // "12,85.5" gives top 12 and left 85, because only "85" is read after the comma. "15" has no
  // comma, so top is 0 and left is 15. A part that is not a number counts as 0.
  const int comma = trimmed.indexOf(',');
  top = numberOrZero(comma < 0 ? QString() : trimmed.left(comma));
  left = numberOrZero(comma < 0 ? trimmed.left(2) : trimmed.mid(comma + 1, 2));
}

const SpecialConversion kDepositReceiptPositionConversion{
    [](SystemParamValues& v) {
      // The text and the numbers start independently: the text is not run through receiptPosition
      // here, which would make both positions -1 instead of 10.
      v.ParamYJJDTOPLEFT = QStringLiteral("-1,-1,-1,-1");
      v.YJJReceiptTop = 10;
      v.YJJReceiptLeft = 10;
    },
    [](ParamWork& w, const QString& value) {
      w.v.ParamYJJDTOPLEFT = value.trimmed();
      // receiptPosition needs text that is already trimmed, so it gets the member just stored.
      // Without a comma it takes the first two characters, and leading blanks would use them up: "
      // 15" would give 0 instead of 15.
      receiptPosition(w.v.ParamYJJDTOPLEFT, w.v.YJJReceiptTop, w.v.YJJReceiptLeft);
    },
    [](ParamWork& w) {
      // Only the two numbers go back to 10 when the parameter is absent; the text keeps what it
      // held. The refund position may copy these numbers afterwards.
      w.v.YJJReceiptTop = 10;
      w.v.YJJReceiptLeft = 10;
    }};

// Read after the deposit receipt's position, which it copies when absent.
const SpecialConversion kRefundReceiptPositionConversion{
    [](SystemParamValues& v) {
      v.YJJRefundReceiptTop = 10;
      v.YJJRefundReceiptLeft = 10;
    },
    [](ParamWork& w, const QString& value) {
      // A refund value that exists is used by itself. A part of it that is not a number becomes 0
      // and is not filled in from the deposit receipt.
      receiptPosition(value.trimmed(), w.v.YJJRefundReceiptTop, w.v.YJJRefundReceiptLeft);
    },
    [](ParamWork& w) {
      // These are the numbers the deposit entry has left in the same ParamWork, so the refund
      // entry must stay behind the deposit entry in the table and be applied after it. With the
      // deposit at 12 and 85 and no refund value, the refund receipt also gets 12 and 85. In the
      // other order it would copy the numbers from before the deposit was read.
      w.v.YJJRefundReceiptTop = w.v.YJJReceiptTop;
      w.v.YJJRefundReceiptLeft = w.v.YJJReceiptLeft;
    }};

// ZY_FPTHBJXX: the text before the first comma and the text after it.
const SpecialConversion kInvoiceReplaceTextConversion{
    [](SystemParamValues& v) {
      v.ParamFPTHBJXX.clear();
      v.FPTHBJXXFirst.clear();
      v.FPTHBJXXSecond.clear();
    },
    [](ParamWork& w, const QString& value) {
      SystemParamValues& v = w.v;
      v.ParamFPTHBJXX = value.trimmed();
      const int comma = v.ParamFPTHBJXX.indexOf(',');
      // The first comma decides: "A,B,C" gives "A" and "B,C". Without a comma the whole text is
      // the second part and the first is empty. The parts are not trimmed again, so a blank next
      // to the comma stays.
      v.FPTHBJXXFirst = comma < 0 ? QString() : v.ParamFPTHBJXX.left(comma);
      v.FPTHBJXXSecond = comma < 0 ? v.ParamFPTHBJXX : v.ParamFPTHBJXX.mid(comma + 1);
    },
    nullptr};

using G = ParamGroup;
using T = ParamConversion;
using R = ParamRule;

// A value of the set, with its name as the holder text.
#define V(member) #member, +[](ParamWork& w) -> auto& { return w.v.member; }
// A printer of the workstation's session (Login.INI may have named it).
#define SESSION(member) #member, +[](ParamWork& w) -> auto& { return w.member; }

// The columns are group, code, holder text, member, conversion, default, rule and, for Special,
// the conversion object. V and SESSION each fill two columns: the member's name and a function
// that returns a reference to it, so the row of ZY_PJHSC0 writes ReceiptNoMode. A new row needs a
// conversion that fits the member's C++ type, since ref fetches the function by that type, and a
// default in the form setTyped reads: "true" or "false" for the Bool types, not "Y" or "N".
// Compound rows leave the member empty and act through their object.
const std::vector<ParamEntry>& catalogue() {
  // Built on the first call and not changed afterwards. FindParameter keeps pointers to the rows,
  // which stay good only because the vector neither grows nor moves. Moving a row changes the
  // order for everyone who walks the table.
  static const std::vector<ParamEntry> entries = {
    // Operator settings.
    {G::Operator, "HZSRF0", V(ImeName), T::Text, "", R::Keep},
    {G::Operator, "FZSRF0", V(LookupCodeKindText), T::Text, "", R::Keep},
    {G::Operator, "ZYFP00", V(InvoicePrintMode), T::Text, "", R::Keep},
    {G::Operator, "ZYYJJD", V(YJJReceiptPrintMode), T::Text, "", R::Keep},
    {G::Operator, "ZYRQD0", V(DailyBillForm), T::Text, "", R::Keep},
    {G::Operator, "ZYJKD0", V(HandInSlipMode), T::Text, "N", R::Keep},
    {G::Operator, "XSTBAR", V(ShowToolbar), T::Text, "", R::Keep},
    {G::Operator, "RTNRUM", V(LookupRowLimit), T::Integer, "10", R::Keep},
    {G::Operator, "IPTDRT", V(LookupMatchModeText), T::Text, "", R::Keep},
    {G::Operator, "QYKPXT", V(InvoicingSystemOn), T::Text, "N", R::Reset},
    {G::Operator, "SF_USER_PageWidth", V(PageWidth), T::Text, "", R::Keep},
    {G::Operator, "SF_USER_PageHeigh", V(PageHeight), T::Text, "", R::Keep},
    {G::Operator, "SF_USER_PageDirect", V(PageOrientation), T::Text, "", R::Keep},
    {G::Operator, "SF_FPPrinterM", SESSION(InvoicePrinter), T::Text, "", R::FillBlank},
    {G::Operator, "SF_QTPrinterM", SESSION(OtherPrinter), T::Text, "", R::FillBlank},
    {G::Operator, "SF_YBPrinterM", V(YBPrinter), T::Text, "", R::FillBlank},
    {G::Operator, "ZY_QDPRINTER", V(DailyBillPrinter), T::Text, "", R::FillBlank},
    {G::Operator, "SF_WDPrinterM", V(WristbandPrinter), T::Text, "", R::FillBlank},

    // First list.
    {G::FirstList, "ZY_PJHSC0", V(ReceiptNoMode), T::Text, "", R::Keep},
    {G::FirstList, "ZY_SFDYBASY", V(ParamSFDYBASY), T::TextTrim, "", R::Keep},
    {G::FirstList, "ZY_SFHHXMMX", V(ParamSFHHXMMX), T::Bool, "false", R::Keep},
    {G::FirstList, "ZY_MRNZYH", V(ParamMRNZYH), T::Text, "", R::Keep},
    {G::FirstList, "ZY_DYYBFP", V(PrintYBInvoice), T::Text, "", R::Keep},
    {G::FirstList, "XT_JEQZ00", "MoneyFormat", {}, T::Special, "", R::Keep, &kMoneyFormatConversion},
    {G::FirstList, "SF_ZHTYJE", V(ParamZHTYJE), T::Float, "0", R::Keep},
    {G::FirstList, "SF_ZHBJJE", V(ParamZHBJJE), T::Float, "0", R::Keep},
    {G::FirstList, "ZY_YBJSTKD", V(ParamYBJSTKD), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_SFYJS0_BZ0000", V(ParamSFYJS0_BZ0000), T::TextTrim, "0", R::Keep},
    {G::FirstList, "ZY_WJZBNCY", V(ParamWJZBNCY), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_PRINTSCALE", V(ParamPRINTSCALE), T::Text, "Y", R::Keep},
    {G::FirstList, "ZY_XTDBQX", V(ParamXTDBQX), T::Integer, "0", R::Keep},
    {G::FirstList, "ZY_XTQFQX", V(ParamXTQFQX), T::Integer, "0", R::Keep},
    {G::FirstList, "ZY_QXCYQX", V(ParamQXCYQX), T::Integer, "0", R::Keep},
    {G::FirstList, "ZY_RQDFPXMSFDY", V(ParamRQDFPXMSFDY), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_TKPAR0_CZY000", V(ParamTKPAR0_CZY000), T::Text, "Y", R::Keep},
    {G::FirstList, "ZY_RQDZZ0_SETUP0", V(ParamRQDZZ0_SETUP0), T::Text, "N", R::Keep},
    {G::FirstList, "SF_PageWidth", V(ParamPageWidth), T::Float, "210", R::Keep},
    {G::FirstList, "SF_PageHeigh", V(ParamPageHeigh), T::Float, "270", R::Keep},
    {G::FirstList, "SF_PageDirect", V(ParamPageDirect), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_YTFSFYXCY", V(ParamYTFSFYXCY), T::Text, "Y", R::Keep},
    {G::FirstList, "ZY_TJKSSJ", V(StatStartTime), T::Text, "00:00:01", R::Keep},
    {G::FirstList, "ZY_TJJSSJ", V(StatEndTime), T::Text, "23:59:59", R::Keep},
    {G::FirstList, "SF_YBBRXB", V(ParamYBBRXB), T::TextTrim, "0", R::Keep},
    {G::FirstList, "ZY_FPWidth", V(ParamFPWidth), T::Float, "193.4", R::Keep},
    {G::FirstList, "ZY_FPHeigh", V(ParamFPHeigh), T::Float, "99.22", R::Keep},
    {G::FirstList, "ZY_SYDJKYDBQF", V(ParamSYDJKYDBQF), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_PJLYXYLYQR", V(ParamPJLYXYLYQR), T::Text, "N", R::Keep},
    {G::FirstList, "XT_QDXXZHYE", V(ParamQDXXZHYE), T::Text, "N", R::Keep},
    {G::FirstList, "XT_QDXXZHYE_LX", V(ParamQDXXZHYE_LX), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_JKDSFTD", V(ParamJKDSFTD), T::Text, "Y", R::Keep},
    {G::FirstList, "ZY_JKSFAJJBSJ", V(ParamJKSFAJJBSJ), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_ZYJKDGS0", V(ParamZYJKDGS0), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_YJJDJGS", V(ParamYJJDJGS), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_YBRQDFS", V(ParamYBRQDFS), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_RYDJSFFZ", V(ParamRYDJSFFZ), T::Text, "N", R::Keep},
    {G::FirstList, "SF_ZY_SFZDXS", V(ParamZY_SFZDXS), T::Bool, "true", R::Reset},
    {G::FirstList, "ZY_JSTKAYJJFS", V(ParamJSTKAYJJFS), T::Bool, "false", R::Keep},
    {G::FirstList, "ZY_FBZHXTYZ", V(ParamFBZHXTYZ), T::Bool, "false", R::Keep},
    {G::FirstList, "ZY_CRYTJSFAKS", V(ParamCRYTJSFAKS), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_QDDYGJBMXSFS", V(ParamQDDYGJBMXSFS), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_JSBBSFXSJCJE", V(ParamJSBBSFXSJCJE), T::Text, "N", R::Keep},
    {G::FirstList, "SF_SFCFFP", V(ParamSFCFFP), T::Text, "N", R::Reset},
    {G::FirstList, "ZY_FPTOP", V(ParamFPTOP), T::IntegerOrDefault, "10", R::Reset},
    {G::FirstList, "YF_AutoMatch", V(ParamAutoMatch), T::BoolTrim, "true", R::Keep},
    {G::FirstList, "ZY_SFFSXM", V(ParamSFFSXM), T::TextTrimUpper, "N", R::Reset},
    {G::FirstList, "ZY_YBFPBH", V(ParamYBFPBH), T::TextTrimUpper, "N", R::Reset},
    {G::FirstList, "ZY_SFQZGSYB", V(ParamSFQZGSYB), T::BoolTrim, "false", R::Reset},
    {G::FirstList, "YF_ZYFJF_YPNM00", V(ParamZYFJF_YPNM00), T::TextTrim, "0", R::Keep},
    {G::FirstList, "ZY_YBRYSFSYDT", V(ParamYBRYSFSYDT), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "YF_CFMXJE_CZFS", V(ParamCFMXJE_CZFS), T::SmallInt, "0", R::Keep},
    {G::FirstList, "YF_CFMXJE_SRWS", V(ParamCFMXJE_SRWS), T::SmallInt, "2", R::Keep},
    {G::FirstList, "YF_CFZJE_CZFS", V(ParamCFZJE_CZFS), T::SmallInt, "0", R::Keep},
    {G::FirstList, "YF_CFZJE_SRWS_YB", V(ParamCFZJE_SRWS_YB), T::SmallInt, "2", R::Keep},
    {G::FirstList, "YF_CFZJE_SRWS", V(ParamCFZJE_SRWS), T::SmallInt, "2", R::Keep},
    {G::FirstList, "YF_CFZJE_CZFS_YB", V(ParamCFZJE_CZFS_YB), T::SmallInt, "0", R::Keep},
    {G::FirstList, "XT_XYCYTCF", V(ParamXYCYTCF), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_JMXMFS", V(ParamJMXMFS), T::Text, "N", R::Keep},
    {G::FirstList, "XT_TFXYSHBZ", V(ParamTFXYSHBZ), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_EJBBSFCF", V(ParamEJBBSFCF), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_EJBBCFLS", V(ParamEJBBCFLS), T::Integer, "8", R::Keep},
    {G::FirstList, "ZY_EJBBCFHS", V(ParamEJBBCFHS), T::Integer, "25", R::Keep},
    {G::FirstList, "ZY_JSSRTDXXTJBBSFCF", V(ParamJSSRTDXXTJBBSFCF), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_JSSRTDXXTJBBCFLS", V(ParamJSSRTDXXTJBBCFLS), T::Integer, "8", R::Keep},
    {G::FirstList, "ZY_JSSRTDXXTJBBCFHS", V(ParamJSSRTDXXTJBBCFHS), T::Integer, "25", R::Keep},
    {G::FirstList, "ZY_CYBRQFMXBB_SFCF", V(ParamCYBRQFMXBB_SFCF), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_CYBRQFMXBBLS", V(ParamCYBRQFMXBBLS), T::Integer, "8", R::Keep},
    {G::FirstList, "ZY_CYBRQFMXBBHS", V(ParamCYBRQFMXBBHS), T::Integer, "25", R::Keep},
    {G::FirstList, "ZY_RYDJTCTS", V(ParamRYDJTCTS), T::Float, "0", R::Keep},
    {G::FirstList, "XT_ZYXTSFSYZLK", V(ParamZYXTSFSYZLK), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_ZYXTSFSYZLK", V(ParamZYXTSFSYZLKOverride), T::Text, "-1", R::Keep},
    {G::FirstList, "ZY_DYQBFP", V(ParamDYQBFP), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_SFDYZLD", V(ParamSFDYZLD), T::Bool, "false", R::Keep},
    {G::FirstList, "ZY_YJJGS0_SFDYYE", V(ParamYJJGS0_SFDYYE), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_RQDMX0_ZFHB", V(ParamRQDMX0_ZFHB), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_ZYDJBLHPB", V(ParamZYDJBLHPB), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_ZYHSFZDSC", V(ParamZYHSFZDSC), T::BoolTrim, "true", R::Keep},
    {G::FirstList, "XT_JKTQSJ", V(ParamJKTQSJ), T::Text, "5", R::Keep},
    {G::FirstList, "ZY_SFDYTKTZS", V(ParamSFDYTKTZS), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "ZY_CXJSSFDYDJ", V(ParamCXJSSFDYDJ), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "ZY_SFDYJZD", V(ParamSFDYJZD), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "SF_GFBRJKBXSRDW", V(ParamGFBRJKBXSRDW), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "ZY_SFGWFTJKD", V(ParamSFMHEYJKD), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "ZY_VKYBCYJSXSYBZHZF", V(ParamVKYBCYJSXSYBZHZF), T::BoolTrim, "false", R::Keep},
    {G::FirstList, "ZYSF_TDXMTDKS_YXQF", V(ParamTDXMTDKS_YXQF), T::CharTrim, "N", R::Keep},
    {G::FirstList, "ZY_PJWLYBNSY", V(ParamPJWLYBNSY), T::CharTrim, "Y", R::Keep},
    {G::FirstList, "ZY_PRINTBASYZDY", V(ParamPRINTBASYZDY), T::Integer, "0", R::Keep},
    {G::FirstList, "ZY_SFQYCZPJKPJK", V(ParamSFQYCZPJKPJK), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_KP_LJDLKPXTFS", V(ParamKP_LJDLKPXTFS), T::Integer, "0", R::Keep},
    {G::FirstList, "ZY_KP_ZYFPDYPLBH", V(ParamKP_ZYFPDYPLBH), T::Text, "", R::Keep},
    {G::FirstList, "ZY_KP_FPZRDYMS", V(ParamKP_FPZRDYMS), T::Integer, "1", R::Keep},
    {G::FirstList, "ZY_FPLEFT", V(ParamFPLEFT), T::FloatOrDefault, "10", R::Keep},
    {G::FirstList, "ZY_RQDGSCS", "ParamRQDGSCS, RQDLayout1, RQDLayout6", {}, T::Special, "", R::Keep, &kDailyBillLayoutConversion},
    {G::FirstList, "ZY_ZYFPSFXSFYBF", V(ParamZYFPSFXSFYBF), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_YYBRSFYWFY", V(ParamYYBRSFYWFY), T::Text, "N", R::Keep},
    {G::FirstList, "YF_MZCFBLTS", V(ParamMZCFBLTS), T::TextTrim, "2", R::Keep},
    {G::FirstList, "BQ_YBCYSFBXLRCYZD", V(ParamYBCYSFBXLRCYZD), T::TextTrim, "N", R::Keep},
    {G::FirstList, "ZY_YBCYJSHZDCSBASY", V(ParamYBCYJSHZDCSBASY), T::TextTrim, "N", R::Keep},
    {G::FirstList, "ZY_JZSRKSSRSFCF", V(ParamJZSRKSSRSFCF), T::TextTrim, "N,8,25", R::Keep},
    {G::FirstList, "ZY_JZSRKSSRSFZDZTJKD", V(ParamJZSRKSSRSFZDZTJKD), T::TextTrim, "N,11,14", R::Keep},
    {G::FirstList, "ZY_YBJKSFJHZHDK", V(ParamYBJKSFJHZHDK), T::Char, "N", R::Keep},
    {G::FirstList, "ZYSF_RYDJMS", V(ParamRYDJMS), T::Text, "0", R::Keep},
    {G::FirstList, "ZYSF_RYDJMRBQ", V(ParamRYDJMRBQ), T::Text, "0", R::Keep},
    {G::FirstList, "ZYSF_RYDJMRKS", V(ParamRYDJMRKS), T::Text, "0", R::Keep},
    {G::FirstList, "ZY_WSZBRSFKYXGRYXX", V(ParamWSZBRSFKYXGRYXX), T::Text, "N", R::Keep},
    {G::FirstList, "BQ_HLGZLTJSXZDY", V(ParamHLGZLTJSXZDY), T::Text, "N", R::Keep},
    {G::FirstList, "BQ_KHLGZLTJZDYID", V(ParamKHLGZLTJZDYID), T::Integer, "0", R::Keep},
    {G::FirstList, "ZY_JKJZSJSZHZ", V(ParamJKJZSJSZHZ), T::Text, "N", R::Keep},
    {G::FirstList, "ZY_JKRQXSSFAQDRBFS", V(ParamJKRQXSSFAQDRBFS), T::Text, "N", R::Keep},

    // Single reads, in this order.
    {G::SingleRead, "ZY_SFYDDYJ", V(ParamSFYDDYJ), T::BoolTrimUpper, "false", R::Reset},
    {G::SingleRead, "ZY_BASYDYZDYST", V(ParamBASYDYZDYST), T::TextTrim, "0", R::Reset},
    {G::SingleRead, "ZY_LXBRSFKYYF", V(ParamLXBRSFKYYF), T::TextTrimUpper, "N", R::Reset},
    {G::SingleRead, "ZY_SFPTCYHZRQDGS", V(ParamSFPTCYHZRQDGS), T::BoolTrimUpper, "false", R::Reset},
    {G::SingleRead, "ZY_RQDSFABRFYDY", V(ParamRQDSFABRFYDY), T::BoolTrimUpper, "false", R::Reset},
    {G::SingleRead, "ZY_BRNLSFXSDY", V(ParamBRNLSFXSDY), T::BoolTrimUpper, "false", R::Reset},
    {G::SingleRead, "ZY_RQDSJD", V(ParamRQDSJD), T::TextTrim, "23:59:59", R::Reset},
    {G::SingleRead, "ZY_KP_KPYHDYFS", V(ParamKP_KPYHDYFS), T::TextTrim, "0", R::Reset},
    {G::SingleRead, "ZY_RQDBRPXFS", V(ParamRQDBRPXFS), T::TextTrim, "2", R::Reset},
    {G::SingleRead, "ZY_RQDSFMYDYYTYW", V(ParamRQDSFMYDYYTYW), T::TextTrim, "N", R::Reset},
    {G::SingleRead, "ZY_RQDSFXS0XM", V(ParamRQDSFXS0XM), T::TextTrim, "Y", R::Reset},
    {G::SingleRead, "ZY_PRINTYJJPJZDY", V(ParamPRINTYJJPJZDY), T::Integer, "0", R::Keep},
    {G::SingleRead, "ZY_PRINTYJJPJTKZDY", V(ParamPRINTYJJPJTKZDY), T::Integer, "0", R::Keep},
    {G::SingleRead, "ZY_YJJDSFTD", V(ParamYJJDSFTD), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_YJJTKDSFTD", V(ParamYJJTKDSFTD), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_BRCYJSSFXXCYSH", V(ParamBRCYJSSFXXCYSH), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_RQDSFXSZFBL", V(ParamRQDSFXSZFBL), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_YJJFXJZFZDXE", V(ParamYJJFXJZFZDXE), T::Float, "100", R::Keep},
    {G::SingleRead, "ZY_JHFPSFTD", V(ParamJHFPSFTD), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_YJJJKZGXE", V(ParamYJJJKZGXE), T::Float, "0", R::Keep},
    {G::SingleRead, "ZY_CXJSSFSPYCXJSFKCL", V(ParamCXJSSFSPYCXJSFKCL), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_FZFPDYPJXHLX", V(ParamFZFPDYPJXHLX), T::Text, "0", R::Keep},
    {G::SingleRead, "ZY_ZDY_ZYBRWJSFYBB", V(ParamZDY_ZYBRWJSFYBB), T::Integer, "0", R::Keep},
    {G::SingleRead, "ZY_HZYL_SFQYHZYLJK", V(ParamHZYL_SFQYHZYLJK), T::Text, "N", R::Keep},
    // The exchange folder of the cooperative-medical client on this workstation.
    {G::SingleRead, "ZY_HZYL_DATAPATH", V(ParamHZYL_DATAPATH), T::Text, "/var/lib/wardfold/hzyldata", R::Keep},
    {G::SingleRead, "ZY_HZYL_HZYLBRFB", V(ParamHZYL_HZYLBRFB), T::Text, "-2", R::Keep},
    {G::SingleRead, "ZY_KP_CXZRSFZFYFP", V(ParamKP_CXZRSFZFYFP), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_SFTSDYZSFP", V(ParamSFTSDYZSFP), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_CYSFTSSRJBZD", V(ParamCYSFTSSRJBZD), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_BASSMZXXSFSFCLR", V(ParamBASSMZXXSFSFCLR), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_SFSYFPXMZMYHJM", V(ParamSFSYFPXMZMYHJM), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_YYIDPDDLKS", V(ParamYYIDPDDLKS), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_YJJDTOPLEFT", "ParamYJJDTOPLEFT, YJJReceiptTop, YJJReceiptLeft", {}, T::Special, "", R::Reset, &kDepositReceiptPositionConversion},
    {G::SingleRead, "ZY_YJJTKDTOPLEFT", "YJJRefundReceiptTop, YJJRefundReceiptLeft", {}, T::Special, "", R::Reset, &kRefundReceiptPositionConversion},
    {G::SingleRead, "ZY_RQDZZ0_FQYY", V(ParamRQDZZ0_FQYY), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_SFXSXJ", V(ParamSFXSXJ), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_ZYRDSFXSJMJE", V(ParamZYRDSFXSJMJE), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_FPGE00", V(ParamFPGE00), T::Text, "0", R::Keep},
    {G::SingleRead, "ZY_SFYXQXRYDJ", V(ParamSFYXQXRYDJ), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_MRNZYHFZSFYZ", V(ParamMRNZYHFZSFYZ), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_SFCSSYFMBQBM", V(ParamSFCSSYFMBQBM), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_BDFPQDSFHBXTXM", V(ParamBDFPQDSFHBXTXM), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_NHSYBRSFAPTLBRY", V(ParamNHSYBRSFAPTLBRY), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_QDZFBLSFYBBL", V(ParamQDZFBLSFYBBL), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_LSCLSFXZ", V(ParamLSCLSFXZ), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_SFXSYJSBZ", V(ParamSFXSYJSBZ), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_SFXMYBJK", V(ParamSFXMYBJK), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_SBGSJZFYSPTS", V(ParamSBGSJZFYSPTS), T::Integer, "5", R::Reset},
    {G::SingleRead, "ZY_YLJGBH", V(ParamYLJGBH), T::Text, "123456", R::Keep},
    {G::SingleRead, "ZY_RYDJSFPDTMBR", V(ParamRYDJSFPDTMBR), T::Text, "Y", R::Keep},
    {G::SingleRead, "ZY_RQDZFBLSFTXNJYY", V(ParamRQDZFBLSFTXNJYY), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_RYDJZYYSSFYSR", V(ParamRYDJZYYSSFYSR), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_ZFYJJSFXZDTZF", V(ParamZFYJJSFXZDTZF), T::Text, "N", R::Keep},
    {G::SingleRead, "ZY_QDSFDYZFJE", V(ParamQDSFDYZFJE), T::Text, "Y", R::Keep},

    // Second list.
    {G::SecondList, "ZY_CSBSYBFPSFFKCL", V(ParamCSBSYBFPSFFKCL), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_PRINTYYFYMXZZDY", V(ParamPRINTYYFYMXZZDY), T::Integer, "0", R::Keep},
    {G::SecondList, "ZY_WCKSFYXCYJS", V(ParamWCKSFYXCYJS), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_SFQYBASYCSJK", V(ParamSFQYBASYCSJK), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_JKDSFSYFR3XS", V(ParamJKDSFSYFR3XS), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_SFYJKTJ_SFCF", V(ParamSFYJKTJ_SFCF), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_SFYJKTJLS", V(ParamSFYJKTJLS), T::Integer, "8", R::Keep},
    {G::SecondList, "ZY_SFYJKTJHS", V(ParamSFYJKTJHS), T::Integer, "25", R::Keep},
    {G::SecondList, "ZY_YXLFYZFBRCYJS", V(ParamYXLFYZFBRCYJS), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_QDHZSHTSDY", V(ParamQDHZSHTSDY), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_ZYYSJZSRXSCYRS", V(ParamZYYSJZSRXSCYRS), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_NHBRSFCSJBZD", V(ParamNHBRSFCSJBZD), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_JKJHSFXSJKDH", V(ParamJKJHSFXSJKDH), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_ZYBRSFKYZHBRID", V(ParamZYBRSFKYZHBRID), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_FPRQDYSFXSDYRQ", V(ParamFPRQDYSFXSDYRQ), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_XNHBRSFCSICKH", V(ParamXNHBRSFCSICKH), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_YJJYHKTCSFYXJTC", V(ParamYJJYHKTCSFYXJTC), T::Text, "Y", R::Keep},
    {G::SecondList, "ZY_RYDJZDCSDBJE", V(ParamRYDJZDCSDBJE), T::Float, "0", R::Keep},
    {G::SecondList, "ZY_BRLDTJ_BQ_KS", V(ParamBRLDTJ_BQ_KS), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_YJJYEMXBTITLE", V(ParamYJJYEMXBTITLE), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_JKRQXSSFALNYYFS", V(ParamJKRQXSSFALNYYFS), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_NHBRSFFSCYDJRQ", V(ParamNHBRSFFSCYDJRQ), T::TextUpper, "N", R::Keep},
    {G::SecondList, "ZY_NBBRXB", V(ParamNBBRXB), T::Text, "0", R::Keep},
    {G::SecondList, "ZY_YBFSRYKSSFSYBQ", V(ParamYBFSRYKSSFSYBQ), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_QDDYSFMRQTDYJ", V(ParamQDDYSFMRQTDYJ), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_ZFZYBXMTSSB", V(ParamZFZYBXMTSSB), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_JKRQSFGBCXGJKRQ", V(ParamJKRQSFGBCXGJKRQ), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_ZFBRXB", V(ParamZFBRXB), T::Text, "0", R::Keep},
    {G::SecondList, "ZY_BASY_LEFTPAGE", V(ParamBASY_LEFTPAGE), T::Float, "10", R::Keep},
    {G::SecondList, "ZY_BASY_TOPPAGE", V(ParamBASY_TOPPAGE), T::Float, "10", R::Keep},
    {G::SecondList, "ZY_PJJHYJJSFXSCXLL", V(ParamPJJHYJJSFXSCXLL), T::Text, "N", R::Keep},
    {G::SecondList, "SF_MZFPPDSFXYBR", V(ParamMZFPPDSFXYBR), T::Text, "Y", R::Keep},
    {G::SecondList, "ZY_CYJSTKAYJJ", V(ParamCYJSTKAYJJ), T::Text, "Y", R::Keep},
    {G::SecondList, "ZY_JKDYFWSFYZTYZDZ", V(ParamJKDYFWSFYZTYZDZ), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_FZFZYBSFXZ", V(ParamFZFZYBSFXZ), T::Text, "N", R::Keep},
    {G::SecondList, "ZY_YBCXJZRQ", V(ParamYBCXJZRQ), T::Text, "20010101", R::Keep},
    {G::SecondList, "ZY_YBFSKSMCZDHZS", V(ParamYBFSKSMCZDHZS), T::Integer, "0", R::Keep},
    {G::SecondList, "ZY_FPTHBJXX", "ParamFPTHBJXX, FPTHBJXXFirst, FPTHBJXXSecond", {}, T::Special, "", R::Keep, &kInvoiceReplaceTextConversion},
    {G::SecondList, "ZY_NHBRSFMRXM", V(ParamNHBRSFMRXM), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_FYGZJSSFTSJX", V(ParamFYGZJSSFTSJX), T::TextTrim, "N", R::Keep},
    {G::SecondList, "SF_SFSYSFXMZMYHJM", V(ParamSFSYSFXMZMYHJM), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_YJJSKDJXSZLCK", V(ParamYJJSKDJXSZLCK), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_YJJCKDGS", V(ParamYJJCKDGS), T::TextTrim, "0", R::Keep},
    {G::SecondList, "ZY_ZYBRFBXGYB", V(ParamZYBRFBXGYB), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_XNHCSLX", V(ParamXNHCSLX), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_GFMZFYWJSSFYXRY", V(ParamGFMZFYWJSSFYXRY), T::TextTrim, "Y", R::Keep},
    {G::SecondList, "ZY_SFBKGFBR", V(ParamSFBKGFBR), T::TextTrim, "-1", R::Keep},
    {G::SecondList, "ZY_BRCYJSTS", V(ParamBRCYJSTS), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_XNHFZXMC", V(ParamXNHFZXMC), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_ZYRQDHZJMJE", V(ParamZYRQDHZJMJE), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_ZYBRXXWFSBASFBHXNH", V(ParamZYBRXXWFSBASFBHXNH), T::TextTrim, "Y", R::Keep},
    {G::SecondList, "ZY_XNHBRSFXSYBZHJE", V(ParamXNHBRSFXSYBZHJE), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_HSFPJGS", V(ParamHSFPJGS), T::TextTrim, "N", R::Keep},
    {G::SecondList, "ZY_CYJSSFTSSNBBR", V(ParamCYJSSFTSSNBBR), T::TextTrimUpper, "N", R::Keep},
    {G::SecondList, "ZY_QDDYSFGJNRCDZDHH", V(ParamQDDYSFGJNRCDZDHH), T::TextTrimUpper, "N", R::Keep},
    {G::SecondList, "ZY_KZMZFBBRCFFP", V(ParamKZMZFBBRCFFP), T::TextTrim, "-1", R::Keep},
    {G::SecondList, "ZY_YBBRCYJSSFBCWJ", V(ParamYBBRCYJSSFBCWJ), T::TextTrim, "N", R::Keep},
    {G::SecondList, "SF_MZSFYSZJHM", V(ParamMZSFYSZJHM), T::TextTrim, "N", R::Keep},
    {G::SecondList, "SF_YBSFFSGHKSBM", V(ParamYBSFFSGHKSBM), T::TextTrim, "N", R::Keep},
    {G::SecondList, "SF_TJKSSJ", V(ParamTJKSSJ), T::Text, "08:00:00", R::Keep},
    {G::SecondList, "SF_TJJSSJ", V(ParamTJJSSJ), T::Text, "17:00:00", R::Keep},

    // Store reads, in this order.
    {G::StoreRead, "ZY_CLXMSPDJSX", V(ParamCLXMSPDJSX), T::Text, "0", R::Reset},
    {G::StoreRead, "ZY_ZXYSSFMRKDYS", V(ParamZXYSSFMRKDYS), T::Text, "N", R::Reset},
    {G::StoreRead, "ZY_BRCYFPDYLX", V(ParamBRCYFPDYLX), T::Text, "Y", R::Reset},
    {G::StoreRead, "ZY_SFQYPOSJK", V(ParamSFQYPOSJK), T::Text, "N", R::Reset},
    {G::StoreRead, "ZY_ZFBRFSBASY", V(ParamZFBRFSBASY), T::Text, "N", R::Reset},
    {G::StoreRead, "ZY_YBDBZJSJK", V(ParamYBDBZJSJK), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_DBZCEFKJS", V(ParamDBZCEFKJS), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_DBZJSCESFFSYB", V(ParamDBZJSCESFFSYB), T::TextUpper, "Y", R::Reset},
    {G::StoreRead, "ZY_YKHTKJKTS", V(ParamYKHTKJKTS), T::Text, "0", R::Reset},
    {G::StoreRead, "ZY_YHKTKYXCSSZ", V(ParamYHKTKYXCSSZ), T::Text, "0", R::Reset},
    {G::StoreRead, "ZY_YBNDJSLXJZRQ", V(ParamYBNDJSLXJZRQ), T::Text, "0,0", R::Reset},
    {G::StoreRead, "ZY_SFQYSYJK", V(ParamSFQYSYJK), T::Text, "0", R::Reset},
    {G::StoreRead, "ZY_CYZTLXSFFSBM", V(ParamCYZTLXSFFSBM), T::Text, "0", R::Reset},
    // No hospital is built in: the installation names its own.
    {G::StoreRead, "ZY_MZFPXZYYIDWH", V(ParamMZFPXZYYIDWH), T::Text, "", R::Reset},
    {G::StoreRead, "ZY_QDZHYEYYID", V(ParamQDZHYEYYID), T::Text, "", R::Reset},
    {G::StoreRead, "ZY_QDYBYETSYYID", V(ParamQDYBYETSYYID), T::Text, "", R::Reset},
    {G::StoreRead, "ZY_RYDJSFBFYBFYB", V(ParamRYDJSFBFYBFYB), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_FYBBRRYDJSFQBDK", V(ParamFYBBRRYDJSFQBDK), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_GSSYJKQY", V(ParamGSSYJKQY), T::TextUpper, "Y", R::Reset},
    {G::StoreRead, "ZY_RYLBSFFSBM", V(ParamRYLBSFFSBM), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_ZDWSWDJSFJS", V(ParamZDWSWDJSFJS), T::TextUpper, "Y", R::Reset},
    {G::StoreRead, "SF_SFKQPJXT", V(ParamSFKQPJXT), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_SFQYXPJJK", V(ParamSFQYXPJJK), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_CYJSYHKTC", V(ParamCYJSYHKTC), T::Text, "N,1", R::Reset},
    {G::StoreRead, "ZY_SFQYBJYBJK", V(ParamSFQYBJYBJK), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_SFBCYBJKRZ", V(ParamSFBCYBJKRZ), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_JSSFZJYXZTS", V(ParamJSSFZJYXZTS), T::Text, "0,N", R::Reset},
    {G::StoreRead, "ZY_XSEYBDJ", V(ParamXSEYBDJ), T::Text, "N", R::Reset},
    {G::StoreRead, "ZY_CZWFYLSCFBNCYJS", V(ParamCZWFYLSCFBNCYJS), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_CYJSXZTFZFFS", V(ParamCYJSXZTFZFFS), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_DBZXZJMXZ", V(ParamDBZXZJMXZ), T::TextUpper, "Y", R::Reset},
    {G::StoreRead, "ZY_DBZJSFPDYGS", V(ParamDBZJSFPDYGS), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_DBZDJXTKZ", V(ParamDBZDJXTKZ), T::TextUpper, "R", R::Reset},
    {G::StoreRead, "ZY_DBZZFBRJKQY", V(ParamDBZZFBRJKQY), T::TextUpper, "N", R::Reset},
    {G::StoreRead, "ZY_SFFSDBZBM0", V(ParamSFFSDBZBM0), T::TextUpper, "Y", R::Reset},
    {G::StoreRead, "ZY_XNHBRYJSSFSYXJKBZ", V(ParamXNHBRYJSSFSYXJKBZ), T::Text, "N", R::Reset},
    {G::StoreRead, "ZY_QYQFDXTZ", V(ParamQYQFDXTZ), T::TextUpper, "N", R::Reset},
  };
  return entries;
}

#undef V
#undef SESSION

template <typename Value>
Value& ref(const ParamEntry& e, ParamWork& w) {
  // The target is a variant of function pointers told apart by the type they return. std::get
  // throws std::bad_variant_access when Value is not the member's type or the row has no member.
  // InitialSystemParams touches the plain rows one after another, so a conversion that does not
  // fit its member shows up there and is not converted silently.
  return std::get<Value& (*)(ParamWork&)>(e.target)(w);
}

// Writes a default from the table, which is read differently from a stored value: a Bool default
// is the word "true", while a stored one is "Y". Texts are taken as they stand, with no trimming
// or upper-casing. Nothing is checked or reported, so a number default that cannot be read would
// become 0.
void setTyped(const ParamEntry& e, ParamWork& w, const QString& text) {
  switch (e.type) {
    case T::Text:
    case T::TextTrim:
    case T::TextUpper:
    case T::TextTrimUpper:
      ref<QString>(e, w) = text;
      break;
    case T::Bool:
    case T::BoolTrim:
    case T::BoolTrimUpper:
      ref<bool>(e, w) = text == QLatin1String("true");
      break;
    case T::Integer:
    case T::IntegerOrDefault:
      ref<int>(e, w) = text.toInt();
      break;
    case T::SmallInt:
      // The cast keeps the low 8 bits, so a default of 256 would become 0. The SmallInt rows use
      // "0" and "2". Stored values do not come this way; ApplyParameterValue tests their range
      // first.
      ref<quint8>(e, w) = static_cast<quint8>(text.toInt());
      break;
    case T::Float:
    case T::FloatOrDefault:
      ref<double>(e, w) = text.toDouble();
      break;
    case T::Char:
    case T::CharTrim:
      ref<char>(e, w) = firstChar(text);
      break;
    // Nothing to store here: the callers let a row's SpecialConversion do the work before they
    // would reach setTyped.
    case T::Special:
      break;
  }
}

}  // namespace

const std::vector<ParamEntry>& ParameterCatalogue() { return catalogue(); }

// Codes are compared exactly, so case and blanks count, and a code is found only in the group it
// is asked for. Without a match the result is nullptr, which the caller has to test.
const ParamEntry* FindParameter(ParamGroup group, const QString& code) {
  // Filled once, on first use. If a code stood twice in one group, the later row would replace the
  // earlier one in this index, while a walk over the table would still meet both.
  static const QHash<QString, const ParamEntry*> index = [] {
    QHash<QString, const ParamEntry*> h;
    for (const ParamEntry& e : catalogue())
      h.insert(QString::number(int(e.group)) + '/' + QString::fromLatin1(e.code), &e);
    return h;
  }();
  // The key is the group's number, a slash and the code. It is put together here and in the lambda
  // above, and both must build it the same way or no entry is found.
  return index.value(QString::number(int(group)) + '/' + code, nullptr);
}

// Gives a parameter that is never read a defined value. Members without a row keep what
// SystemParamValues itself gives them. The session's printer names are set in the local ParamWork
// and dropped with it, because only w.v is returned.
SystemParamValues InitialSystemParams() {
  ParamWork w;
  for (const ParamEntry& e : catalogue()) {
    // Special rows have no member for setTyped to write, so their object is asked first. The start
    // comes from initial, which can set other values than absent does.
    if (e.special)
      e.special->initial(w.v);
    else if (!std::holds_alternative<std::monostate>(e.target))
      setTyped(e, w, QString::fromUtf8(e.defaultValue));
  }
  return w.v;
}

// Sets the default whatever the entry's rule says. The caller therefore decides whether a missing
// value may undo what an earlier read has set, as ApplyParameterValue does for blank numbers.
void ApplyParameterDefault(const ParamEntry& e, ParamWork& w) {
  if (e.special) {
    // A special row without an absent function stays unchanged: XT_JEQZ00 keeps its format, while
    // ZY_YJJDTOPLEFT goes back to positions 10 and 10.
    if (e.special->absent) e.special->absent(w);
    return;
  }
  setTyped(e, w, QString::fromUtf8(e.defaultValue));
}

// A text can end in four ways: it is converted and stored, it is passed over and the old value
// stays, it is replaced by the default, or it throws ParameterLoadError. The exception comes
// before the member is written, so this entry keeps its old value, but entries applied earlier to
// the same ParamWork stay applied.
void ApplyParameterValue(const ParamEntry& e, ParamWork& w, const QString& value) {
  // Trimmed once for the conversions that ask for it. Error messages quote value as stored, so
  // stray blanks remain visible in them.
  const QString trimmed = value.trimmed();
  // A numeric parameter left blank counts as not configured.
  const bool blankNumber = trimmed.isEmpty() && (e.type == T::Integer || e.type == T::SmallInt || e.type == T::Float);
  // ZY_SBGSJZFYSPTS has the rule Reset, so a blank sets it to 5. ZY_EJBBCFLS has Keep, so a blank
  // leaves what it holds, which is 8 if nothing has changed it. The test must come before the
  // switch, where a blank would not be a number and would throw. The OrDefault types are left out
  // because they reach their default by themselves.
  if (blankNumber) {
    if (e.rule == R::Reset) ApplyParameterDefault(e, w);
    return;
  }
  switch (e.type) {
    // Blanks and case are kept, so a stored " N" will not equal "N" in a later comparison.
    case T::Text: ref<QString>(e, w) = value; break;
    case T::TextTrim: ref<QString>(e, w) = trimmed; break;
    case T::TextUpper: ref<QString>(e, w) = value.toUpper(); break;
    case T::TextTrimUpper: ref<QString>(e, w) = trimmed.toUpper(); break;
    // The three Bool types differ in what they forgive: " Y" fails here and passes for the other
    // two, while "y " passes only for BoolTrimUpper. A blank text is not caught by the test for
    // blank numbers, so it gives false even where the default is true, as for YF_AutoMatch.
    case T::Bool: ref<bool>(e, w) = value == QLatin1String("Y"); break;
    case T::BoolTrim: ref<bool>(e, w) = trimmed == QLatin1String("Y"); break;
    case T::BoolTrimUpper: ref<bool>(e, w) = trimmed.toUpper() == QLatin1String("Y"); break;
    case T::Integer: {
      const auto n = toWhole(value);
      // For ZY_EJBBCFLS, "12" is stored as 12, while "12.5" throws and is not cut down to 12.
      if (!n) badValue(e, value, QStringLiteral("不是整数"));
      ref<int>(e, w) = *n;
      break;
    }
    case T::IntegerOrDefault:
      // ZY_FPTOP takes "12" as 12. A blank, "12.5" or a word gives 10, the default in the table,
      // with no error and no line in the log. An earlier value is not kept in that case.
      ref<int>(e, w) = toWhole(value).value_or(QString::fromUtf8(e.defaultValue).toInt());
      break;
    case T::SmallInt: {
      const auto n = toWhole(value);
      // Two kinds of unusable text are told apart: "abc" is not a number and throws, while "300"
      // is one and leads only to a log line below, with the old value kept.
      if (!n) badValue(e, value, QStringLiteral("不是整数"));
      // A whole number that 8 bits cannot hold is no setting of this system:
      // the value stays as it was, and the load (and so the login) goes on.
      if (*n >= 0 && *n <= 255)
        ref<quint8>(e, w) = static_cast<quint8>(*n);
      else
        traceRefusedValue(e, value, QStringLiteral("超出0到255"));
      break;
    }
    case T::Float: {
      const auto d = toNumber(value);
      if (!d) badValue(e, value, QStringLiteral("不是数值"));
      ref<double>(e, w) = *d;
      break;
    }
    case T::FloatOrDefault:
      // ZY_FPLEFT takes "7.5" as 7.5, and a blank or unreadable text as 10; unlike Float, it does
      // not throw.
      ref<double>(e, w) = toNumber(value).value_or(QString::fromUtf8(e.defaultValue).toDouble());
      break;
    // An empty value has no first character: the parameter keeps its built-in character.
    case T::Char: ref<char>(e, w) = value.isEmpty() ? firstChar(QString::fromLatin1(e.defaultValue)) : firstChar(value); break;
    // A value made of blanks counts as empty here, while for Char its first blank is the character
    // stored. ZY_PJWLYBNSY therefore becomes 'Y' for blanks only and 'n' for " n", as the case is
    // not changed.
    case T::CharTrim: ref<char>(e, w) = trimmed.isEmpty() ? firstChar(QString::fromLatin1(e.defaultValue)) : firstChar(trimmed); break;
    // The object gets the text as stored and does its own trimming. A row of type Special must
    // carry an object, since the pointer is used here without a test.
    case T::Special: e.special->apply(w, value); break;
  }
}

}  // namespace his
