/*
 * Decides which disease code a stay starts from, or which question the caller has to put to the
 * cashier first. One query reads the stay's category and two card numbers, and the settings turn
 * these into a fixed code or the delivery question. A second query on the stay's insurance type
 * can overrule both with the diagnosis dialog. Nothing is shown here: the caller acts on the
 * returned flags.
 */
#include "insurance/default_disease_service.h"

#include <QSqlQuery>

namespace his::insurance {

QString DeliveryQuestion() {
  return QStringLiteral("是否正常分娩病人？\n\n(正常分娩 请选'是',非正常分娩 请选'否')");
}

DefaultDiseaseDecision DecideYBDefaultDiseaseCode(Database& db, const YBExchangeSettings& s, qint64 patientId,
                                                  qint64 stayId) {
  DefaultDiseaseDecision d;
  QString card, id, category;
  {
    QSqlQuery q = db.select(
        " select B.YBKH00,B.YBID00,A.RYLB00 from ZY_BRXXB0 A,BM_BRXXB0 B where A.BRID00 = B.BRID00 AND "
        "A.BRID00=:lvBRID00 and A.zyid00=:lvZYID00 and (substr(A.brzt00,1,1)<='3' or A.brzt00='8') "
        "and NVL(A.ryrq00,'')||NVL(A.rysj00,'')=(select max(NVL(ryrq00,'')||NVL(rysj00,'')) from ZY_BRXXB0 "
        "where BRID00=:lvBRID00 and zyid00=:lvZYID00 and (substr(brzt00,1,1)<='3' or brzt00='8') "
        "and (cyrq00 is null or trim(cyrq00)='')) limit 1",
        {{":lvBRID00", patientId}, {":lvZYID00", stayId}});
    if (q.next()) {
      card = q.value(0).toString().trimmed();
      id = q.value(1).toString().trimmed();
      category = q.value(2).toString().trimmed().toUpper();
    }
  }
  const bool maternity = category == "生育" || category == "生育实时刷卡住院";
  // Without a row all three texts are empty, so this is true but maternity is false, and neither a
  // code nor a question results.
  const bool rural = card == id;
  // With this setting off there are no fixed codes: a work injury leaves the code empty, and
  // maternity can only lead to the question.
  if (s.paramSFQZGSYB) {
    if (category == "工伤") d.code = "000003000006";
    else if (maternity) {
      if (s.paramSFCSSYFMBQBM == "Y" && rural) d.askDelivery = true;
      else d.code = "000003000007";
    }
  } else if (s.paramSFCSSYFMBQBM == "Y" && maternity && rural) {
    d.askDelivery = true;
  }
  const QString ruralStay = db.scalar(" select b.SFXNH0 from zy_brxxb0 a,ic_ybbrlb b where a.yblb00=b.yblb00 and "
                                      "a.fbbh00=b.fbbh00 and a.zyid00=:lvZYID00",
                                      {{":lvZYID00", stayId}})
                                .toString()
                                .trimmed();
  if (ruralStay == "1" && s.paramNHCYSFCXSRZD == "Y") {
    // The cashier's confirmed diagnosis replaces every code above.
    d.askDelivery = false;
    d.askDiagnosis = true;
    d.code.clear();
    QSqlQuery q = db.select("select ZDM000, ZDMC00 from BQ_BRZDXX where ZYID00 = :lvZYID00 AND ZDLB00='3' limit 1",
                            {{":lvZYID00", stayId}});
    // Without a recorded diagnosis the old code and name stay empty, and the dialog is still
    // requested.
    if (q.next()) {
      d.oldCode = q.value(0).toString().trimmed();
      d.oldName = q.value(1).toString().trimmed();
    }
  }
  return d;
}

}  // namespace his::insurance
