#pragma once
// TfrmZYSF_YFCFXX_ADD000 "添加病人处方信息" and TfrmZYSF_YJDJXX_ADD000
// "添加病人医技单信息": the modal lists from which the cashier picks a
// patient's uncharged prescriptions (End) and medical-tech documents (Home)
// for the charge grid, and TfrmZYSF_YJJJ00_EDIT00 "医技单维护", the item
// dialog of a medical-tech document. The caller sets the inpatient number
// and the numbers already in its grid, calls LoadBR, shows the picker and
// after OK reads Single() and then Chosen(). The daily bills show the same
// lists without their filter and button panels (ShowAsList).
#include <QDialog>
#include <QStringList>

#include "charges/document_pickers_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace his::charges {

class PickGrid;

class DocumentPickerBase : public QDialog {
  Q_OBJECT
 public:
  Q_INVOKABLE void LoadBR(qint64 patient);
  // The inpatient number that narrows the list (blank: any stay).
  Q_INVOKABLE void SetZYH000(const QString& inpatientNo);
  // The numbers already in the caller's grid, never listed.
  Q_INVOKABLE void SetExcluded(const QStringList& numbers);
  // A list to look at: no filters, no buttons, the given caption.
  Q_INVOKABLE void ShowAsList(const QString& caption);
  void Refresh();

  const QString& Single() const { return picked_.single; }
  const QStringList& Chosen() const { return picked_.chosen; }

  QWidget *Panel1, *Panel2;  // filters and buttons; the item buttons
  QLineEdit *edZYH000, *edDJH000;
  QPushButton *btnRefresh, *btnOK, *btnAll, *btnCancel;
  PickGrid *DBGrid1, *DBGrid2;

 protected:
  DocumentPickerBase(const QString& caption, const QString& numberCaption, const QString& allCaption,
                     const QList<QPair<QString, QString>>& documentColumns,
                     const QList<QPair<QString, QString>>& lineColumns, QWidget* parent);
  virtual PickRows Documents(const DocumentFilter& f) = 0;
  virtual PickRows Lines(const QVariantMap& current) = 0;
  virtual QString NumberField() const = 0;
  virtual void UpdateButtons();
  void ReadLines();
  void Choose(bool all);
  bool eventFilter(QObject* watched, QEvent* event) override;

  qint64 patient_ = 0;
  QStringList excluded_;
  PickedDocuments picked_;
};

class TfrmZYSF_YFCFXX_ADD000 : public DocumentPickerBase {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YFCFXX_ADD000(QWidget* parent = nullptr);

 protected:
  PickRows Documents(const DocumentFilter& f) override;
  PickRows Lines(const QVariantMap& current) override;
  QString NumberField() const override { return QStringLiteral("CFLSH0"); }
  void UpdateButtons() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmZYSF_YJDJXX_ADD000 : public DocumentPickerBase {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJDJXX_ADD000(QWidget* parent = nullptr);

  // Hidden values handed on to the item dialog.
  QLineEdit *edYJJJ00_YBLB00, *edYJJJ00_YBZXLB, *YBJK_ID0000_EDIT;
  QString YBBRLB;
  QString FBBH00;  // the fee category the item picker lists prices of
  QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnEdit = nullptr;

  void EditItems(ItemEditMode mode);

 protected:
  PickRows Documents(const DocumentFilter& f) override;
  PickRows Lines(const QVariantMap& current) override;
  QString NumberField() const override { return QStringLiteral("YJDJH0"); }
  void UpdateButtons() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmZYSF_YJJJ00_EDIT00 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJJ00_EDIT00(QWidget* parent = nullptr);

  void SetYBBRLB(const QString& category) { ybbrlb_ = category; }
  void SetMode(const QString& mode);  // "添加", "修改", "删除"
  qint64 LineId = 0;
  QString FBBH00;

  QLineEdit *edYJDJH0, *edSFXM00, *edSFJE00, *edSFCS00;
  QLineEdit *edSFXMID, *edYBLB00_YJEDIT, *edYBZXLB_YJEDIT, *YBJK_ID0000_edit, *EDZFBL00;
  QPushButton *btnOK, *btnCancel;

  void btnOKClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PickItem(const QString& typed);
  void UpdateOk();
  ItemEditMode mode_ = ItemEditMode::Add;
  QString ybbrlb_;
};

}  // namespace his::charges
