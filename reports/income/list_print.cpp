#include "reports/income/list_print.h"

#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his::income {

void PrintIncomeList(const QTableView* grid, const QString& title, const QString& periodLine,
                     const std::function<void(printing::TfrmMZSF_PreviewSFRBB&)>& adjust) {
  try {
    printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L.clear();
      f.qrlbHJJE00_V.clear();
      f.lblSFY = Session().OperatorName;
      f.lblYY = periodLine;
      if (adjust) adjust(f);
      printing::BuildQuickRepFromGridEh(grid, f, title);
    });
  } catch (const std::exception&) {
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!"), BoxError);
  }
}

}  // namespace his::income
