#pragma once
// The page a preview window shows, drawn by the same painter as the paper.
#include <QPainter>
#include <QWidget>

#include "printing/page_painter.h"
#include "printing/prepared_report.h"

namespace his::printing {

// The page shown in the window, drawn by the same painter as the paper.
class PreviewPageView : public QWidget {
 public:
  explicit PreviewPageView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

  void setPage(const PreparedPage* page) {
    page_ = page;
    relayout();
  }
  void setZoom(double zoom) {
    zoom_ = zoom;
    relayout();
  }
  double zoom() const { return zoom_; }
  double pxPerMm() const { return logicalDpiX() / 25.4 * zoom_; }
  QSizeF pageMm() const { return page_ ? page_->size : QSizeF(210, 297); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::gray);
    if (!page_) return;
    const QRectF paper(kGap, kGap, page_->size.width() * pxPerMm(), page_->size.height() * pxPerMm());
    p.fillRect(paper, Qt::white);
    p.translate(paper.topLeft());
    PaintPage(p, *page_, pxPerMm());
  }

 private:
  static constexpr int kGap = 10;
  void relayout() {
    const QSizeF mm = pageMm();
    setFixedSize(int(mm.width() * pxPerMm()) + 2 * kGap, int(mm.height() * pxPerMm()) + 2 * kGap);
    update();
  }

  const PreparedPage* page_ = nullptr;
  double zoom_ = 1.0;
};

}  // namespace his::printing
