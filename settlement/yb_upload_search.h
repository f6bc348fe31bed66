#pragma once
// The search header the regional-upload windows share (the upload list, the
// older send's picker and the send records): the ward, the typed text and
// what it is (inpatient number, name or bed) on the header's first row, and
// a date range each window places itself. Enter on the ward goes on to the
// text, Enter on the text searches, the arrows and pages move the list's
// current row over the rows it shows, and choosing what the text is searches
// again.
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace his::settlement {

class UploadSearchHeader : public QObject {
 public:
  // The fields on `owner` (which owns this too), the first row placed on row
  // 0 of `head` with the text's caption; the range from `from` to today.
  UploadSearchHeader(QWidget* owner, QGridLayout* head, const QString& textCaption, const QDate& from);

  // The caption, the start date, "至" and the end date in columns 0 to 3.
  void PlaceDates(QGridLayout* head, int row, const QString& caption);
  // The wards into the ward list; a failed read is shown.
  void LoadWards();
  // 0 by inpatient number, 1 by name, 2 by bed.
  int By() const;
  // The fields into a window's members of the names each window gives them.
  template <class Window>
  void Name(Window& w) const {
    w.edBQMC00 = ward;
    w.edSRM = text;
    w.CKPYM = byNumber;
    w.CKBM = byName;
    w.CKWBM = byBed;
    w.edFromDate = from;
    w.edToDate = to;
  }
  // The search into a list's filter (its ward, text, by, from and to).
  template <class Filter>
  void Fill(Filter& f) const {
    f.ward = WardText();
    f.text = TypedText();
    f.by = By();
    f.from = FromText();
    f.to = ToText();
  }
  QString WardText() const;
  QString TypedText() const;
  QString FromText() const;
  QString ToText() const;

  QComboBox* ward;
  QLineEdit* text;
  QRadioButton *byNumber, *byName, *byBed;
  QDateEdit *from, *to;
  // A choice of what the text is made; the text has the focus afterwards.
  std::function<void()> search;
  // Enter on the text (the search, unless set).
  std::function<void()> submit;
  // The list the keys move.
  std::function<QTableWidget*()> list;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace his::settlement
