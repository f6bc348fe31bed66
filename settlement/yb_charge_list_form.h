#pragma once
// The regional scheme's uploads at the cashier's desk.
// TfrmZYSF_YBBRRQDFS_VKYB_NEW "Pelvost医保病人住院费用清单发送": the modal
// send of one stay's unsent charges up to a cut-off; it sends once when shown
// and stays open with its run log; 单病人清单发送 sends again and closes.
// TfrmZYSF_ShowBRXX00_VKYB_NEW "查询待发送清单病人": the insured stays with
// unsent charges (发送 opens the send) and the stays' uploads (单笔冲销
// reverses the newest, 全部冲销 all of a stay).
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/widgets/base_forms.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_sort.h"
#include "settlement/yb_charge_list_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace his::settlement {

class UploadSearchHeader;

// The session's hooks of a send: its questions and dialogs on `owner`, the
// wait window, and the take-back of an upload through the reversal request.
ChargeListHooks SessionChargeListHooks(QWidget* owner, const ChargeListStay& stay);
ChargeListParams SessionChargeListParams(bool older);

// A read-only list of the upload desks: whole rows chosen one at a time.
QTableWidget* UploadGrid(QWidget* parent, const char* name, const QStringList& captions);

// The reversal of a stay's uploads from the upload list or the send
// records, after the checks the desk made: the supervisor's leave when the
// insurer is not told, then every upload in the reversal's scope; the
// cashier is told when it failed. True when all were reversed.
bool ReverseFromDesk(insurance::UploadReversal r, bool keepInsurer, bool recordsWriter,
                     const std::function<bool(qint64 stay)>& supervisor);

class TfrmZYSF_YBBRRQDFS_VKYB_NEW : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBBRRQDFS_VKYB_NEW(QWidget* parent = nullptr);

  void SetStay(const ChargeListStay& stay) { stay_ = stay; }
  void BitBtn2Click();
  void N4Click();
  ChargeListResult LastResult() const { return last_; }

  QPlainTextEdit* Memo;
  QPushButton *BitBtn2, *BtnExit;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void SendStart();
  ChargeListStay stay_;
  ChargeListResult last_ = ChargeListResult::Failed;
  bool shown_ = false;
};

// TfrmZYSF_ShowBRXX00_VKYB "查询医保发送病人信息": the older form's picker of
// an insured stay with unsent charges in a date range.
class TfrmZYSF_ShowBRXX00_VKYB : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ShowBRXX00_VKYB(QWidget* parent = nullptr);
  void LoadList();
  const std::vector<UnsentStay>& Stays() const { return rows_; }
  // The chosen row after OK.
  const UnsentStay* Current() const;

  QComboBox* edBQMC00;
  QLineEdit* edSRM;
  QRadioButton *CKPYM, *CKBM, *CKWBM;
  QDateEdit *edFromDate, *edToDate;
  QCheckBox* CKNHBR;
  QPushButton *BitBtn4, *BitBtn1, *BitBtn3;
  QTableWidget* DBGrid1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Confirm();
  UploadSearchHeader* search_;
  bool listed_ = false;
  std::vector<UnsentStay> rows_;
};

// TfrmZYSF_YBBRRQDFS_VKYB "Pelvost医保病人日清单发送": the older send of one
// stay's unsent charges of the picker's date range.
class TfrmZYSF_YBBRRQDFS_VKYB : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBBRRQDFS_VKYB(QWidget* parent = nullptr);
  void BitBtn2Click();
  void N4Click();

  QPlainTextEdit* Memo;
  QPushButton *BitBtn2, *BtnExit;
  // The picker (a test may answer it instead): the stay and its range.
  std::function<std::optional<ChargeListStay>()> pick;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

class TfrmZYSF_ShowBRXX00_VKYB_NEW : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ShowBRXX00_VKYB_NEW(QWidget* parent = nullptr);

  void RBWFSClick();
  void LoadList(const QString& mode);
  void ChkBXsmxxxClick();
  void SendSelected();
  void ReverseSelected(const QString& mode);
  const std::vector<UnsentStay>& Unsent() const { return unsent_; }
  const std::vector<SentUpload>& Sent() const { return sent_; }

  QComboBox *edBQMC00, *edYBZXLB;
  QLineEdit* edSRM;
  QRadioButton *CKPYM, *CKBM, *CKWBM, *RBWFS, *RBYFS;
  QDateEdit *QDFS_Date, *edFromDate, *edToDate;
  QLabel *Label5, *Label6;
  QCheckBox *ChkBXsmxxx, *CBFSYB;
  QPushButton *BitBtn1, *Bt_DBCX, *BitBtn4, *BitBtn3;
  QTableWidget *DBEH_WFS, *DBEH_YFS, *DBGrid2;
  QTabWidget* PageControl1;
  // The unsent list's filter: a double click asks for a condition, 查询
  // drops them all.
  TDbGridFilter* WfsFilter = nullptr;
  // The send dialog the desk opens (a test may answer it instead): true
  // when it closed with OK.
  std::function<bool(const ChargeListStay&)> sendDialog;
  // The supervisor's leave to reverse without telling the insurer.
  std::function<bool(qint64 stay)> supervisor;

 private:
  UploadListFilter Filter() const;
  UploadSearchHeader* search_;
  bool listed_ = false;
  TitleSortMarks unsentSort_, sentSort_;
  std::vector<UnsentStay> unsent_;
  std::vector<SentUpload> sent_;
  std::vector<GroupChoice> centres_;
};

}  // namespace his::settlement
