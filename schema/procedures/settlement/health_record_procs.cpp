// SP_JK_MZZYSC: one call of the residents' health-record upload, kept as a
// row of JK_MZZYSC for the health-record side (a settlement's line, FLAG00
// '0', or the settlement as a whole with the patient's flag, '1'). No
// messages; the caller commits.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

void recordUpload(ProcCall& c) {
  Database& db = c.db();
  db.exec(QStringLiteral("insert into JK_MZZYSC (ID0000, MZZYID, BRID00, XMBH00, JZDH00, JZSCBZ, MXSCBZ, BRSCBZ, MZZYBZ, "
                         "FLAG00, CZRQ00, CZSJ00) values (:lvID0000, :lvMZZYID, :lvBRID00, :lvXMBH00, :lvJZDH00, "
                         ":lvJZSCBZ, :lvMXSCBZ, :lvBRSCBZ, :lvMZZYBZ, :lvFLAG00, SERVER_DATE(), SERVER_TIME())"),
          {{QStringLiteral(":lvID0000"), db.nextVal(QStringLiteral("SQ_JK_MZZYSC_ID0000"))},
           {QStringLiteral(":lvMZZYID"), c.integer("AD_MZZYID")},
           {QStringLiteral(":lvBRID00"), c.integer("AD_BRID00")},
           {QStringLiteral(":lvXMBH00"), c.text("AD_XMBH00")},
           {QStringLiteral(":lvJZDH00"), c.integer("AD_JZDH00")},
           {QStringLiteral(":lvJZSCBZ"), c.text("AS_JZSCBZ")},
           {QStringLiteral(":lvMXSCBZ"), c.text("AS_MXSCBZ")},
           {QStringLiteral(":lvBRSCBZ"), c.text("AS_BRSCBZ")},
           {QStringLiteral(":lvMZZYBZ"), c.text("AS_MZZYBZ")},
           {QStringLiteral(":lvFLAG00"), c.text("AS_FLAG00")}});
}

}  // namespace

void registerHealthRecordProcedures() {
  procs::registerProcedure({"SP_JK_MZZYSC", recordUpload, false, false});
}

}  // namespace his::schema::procedures
