#pragma once
// SP_ZY_PJSYQK_RBB000: the papers printed in a period per receipt kind,
// cashier and run of serials, as a batch of BM_GHKSTJ.
//
// In AS_KSRQ00, AS_JSRQ00 (from and to "YYYYMMDD"), AS_KSSJ00, AS_JSSJ00
// ("HH:NN:SS"), AS_PJQS00, AS_PJZZ00 (the serial numbers to keep, both or
// neither; numbers), AS_PJLXMC (a kind's name, "0" for the kinds 3, 4, 8 and
// 10), AD_SFY000 (a cashier's employee id, 0 for all), AS_YYID00 (a branch,
// "0" for all: the cashiers of its departments); out AD_ID0000, AS_YHMSG0,
// AS_SYSMSG. A malformed period or a serial bound that is no number is refused.
//
// The papers are ZY_PJSYQK rows whose DYRQ00 || DYSJ00 lies in the period,
// bounds included, their serial not starting with '-'. A serial is its
// prefix and the number its trailing digits make; a run is a cashier's
// papers of one kind and prefix whose numbers follow each other. One row a run:
//   DYID00  the kind           GHKS10  the kind        GHRQ00  the kind's name
//   GHKS01  the cashier        BEIZH5  the prefix
//   BEIZH1  first serial       BEIZH3  its print time "YYYYMMDD HH:NN:SS"
//   BEIZH2  last serial        BEIZH4  its print time
//   GHKS04  papers             GHKS05  their amount (cash + transfer + card)
//   GHKS06  voided papers      GHKS07  their amount    (PJZT00 '1')
//   GHKS08  the others         GHKS09  their amount
// Amounts exact to the cent. A reprinted number stays in its run; a run's
// first and last papers are its least and greatest numbers, the earlier and
// later print of a number. The runs are found and written by one statement
// in the database; the rows stay in the caller's transaction.

namespace his::schema::procedures {

void registerReceiptUsageReport();

}  // namespace his::schema::procedures
