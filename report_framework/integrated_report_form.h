#pragma once
// TFrmBB_FORM "集成报表": the reports kept whole in the database. A tree of
// the reports the operator may use, grouped by template type; choosing one
// lays out its parameter panel ("报表参数" becomes the report's name);
// "确定" checks the required values ("请输入正确的值!"), runs the report and
// previews its layout over the rows ("主数据Dataset") and the parameter row
// ("参数dataset"); "取消" closes the window.
#include <QString>
#include <QWidget>
#include <map>

#include "core/db/database.h"
#include "printing/prepared_report.h"
#include "report_framework/integrated_report_service.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace his::report_framework {

class TFrmBB_FORM : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmBB_FORM(Database& db, QWidget* parent = nullptr);

  QTreeWidget* Treereport = nullptr;
  QGroupBox* GroupBox1 = nullptr;  // 报表参数
  QPushButton* BitBtn1 = nullptr;  // 确定
  QPushButton* BitBtn2 = nullptr;  // 取消

  void FormShow();
  // A node chosen (click or Enter): a report's panel, or a group folded.
  void TreereportChoose(QTreeWidgetItem* item, bool byEnter = false);
  void BitBtn1Click();

  const IntegratedReport& current() const { return report_; }
  // The parameter control of a row, by its number (XH0000); nullptr without one.
  QWidget* Control(int number) const;
  // What the last run prepared (tests read it), and where previews go.
  const printing::PreparedReport& LastPages() const { return pages_; }
  void SetPreviewSink(std::function<void(const printing::PreparedReport&)> sink) { sink_ = std::move(sink); }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clearPanel();
  void buildPanel();
  IntegratedValue readControl(const IntegratedParam& p) const;
  // The first required row whose control fails, or nullptr.
  QWidget* firstMissing() const;
  bool satisfied(const IntegratedParam& p) const;
  void preview(const IntegratedRun& run);
  Database& db_;
  IntegratedReport report_;
  std::map<int, QWidget*> controls_;
  QTreeWidgetItem* currentNode_ = nullptr;
  bool shown_ = false;
  printing::PreparedReport pages_;
  std::function<void(const printing::PreparedReport&)> sink_;
};

}  // namespace his::report_framework
