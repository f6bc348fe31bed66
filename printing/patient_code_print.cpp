/*
 * Makes a new wristband code for a stay and prints or previews the band that carries it.
 * PrintBRBSLabel works in a fixed order: library and stay number are checked, the code is stored
 * and read back, and then the picture, the layout and the filled page are built. Each step that
 * fails shows its message and ends the routine. PrintBRBSCode wraps this with the session's
 * database, operator and wristband printer.
 */
#include "printing/patient_code_print.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/patient_code.h"
#include "printing/layout_form.h"
#include "printing/patient_code_service.h"
#include "printing/print_job.h"
#include "printing/printer_roles_service.h"
#include "printing/rp_preview_form.h"

namespace his::printing {

namespace {
const char kCodeError[] = "生成身份标识码错误！";

void ShowCodeError(const QString& reason) { ShowErrorBox(QString::fromUtf8(kCodeError) + reason); }
}  // namespace

void PrintBRBSLabel(Database& db, const QString& stayId, const QString& operatorId, const QString& mode,
                    const QString& reason) {
  // Checked before the database is touched, like the stay number below, so that no code is stored
  // when the band could not be drawn anyway.
  const std::shared_ptr<DataMatrixLibrary> library = LoadDataMatrixLibrary();
  if (!library) {
    ShowErrorBox(QStringLiteral("无法载入打印二维条码动态链接库!"));
    return;
  }
  bool stayOk = false;
  const qint64 stay = stayId.trimmed().toLongLong(&stayOk);
  if (!stayOk) {
    ShowCodeError(QStringLiteral("住院号码无效: ") + stayId);
    return;
  }
  DataSet row;
  try {
    // Commits on its own; a failure from here on leaves the code row in the database.
    const qint64 id = MakePatientCode(db, stay, operatorId.trimmed().toInt(), reason);
    row = ReadPatientCodeRow(db, id);
  } catch (const DbError& e) {
    ShowCodeError(e.text());
    return;
  }
  if (row.rows.empty()) {
    ShowCodeError(QStringLiteral("没有找到身份标识码记录"));
    return;
  }
  const QString code = row.value(0, QStringLiteral("BRBSM0")).toString().trimmed();
  FieldValues values;
  try {
    // "Picture1" must be the name of the layout's picture item, as it is in the compiled-in band;
    // a site's own layout has to use it too.
    values.setImage(QStringLiteral("Picture1"), BuildDataMatrixImage(*library, code));
  } catch (const DataMatrixError& e) {
    ShowCodeError(e.text());
    return;
  }
  Layout layout;
  try {
    layout = PatientCodeLayout();
  } catch (const LayoutError& e) {
    ShowLayoutError(e);
    return;
  }
  // Guards the pages.front() call below, which is undefined on an empty vector.
  if (layout.pages.empty()) {
    ShowErrorBox(layout.fileName + QStringLiteral(" 打印模板没有页面"));
    return;
  }
  FillInput in;
  // FillInput holds pointers to these locals, so both must outlive the FillPage call.
  in.values = &values;
  in.data = &row;
  PreparedReport band = FillPage(layout.pages.front(), in);
  band.title = layout.caption;
  if (mode.trimmed() == QLatin1String("0")) {
    BillPreviewRequest r;
    r.kind = QStringLiteral("9");
    r.hideOverprintBox = true;
    OpenBillPreview(r, std::move(band));
    return;
  }
  // An empty text means the band was printed; otherwise the message tells the operator that the
  // code is stored and can be reprinted.
  const QString error = PrintOnCurrentPrinter(band);
  if (!error.isEmpty()) ShowErrorBox(QStringLiteral("病人腕带没有打印出来（身份标识码已保存，可以补打）：") + error);
}

void PrintBRBSCode(const QString& stayId, const QString& reason, const QString& mode) {
  PrintWithRolePrinter(Params().WristbandPrinter, [&] {
    PrintBRBSLabel(HisDb(), stayId, QString::number(Session().OperatorId), mode, reason);
  });
}

}  // namespace his::printing
