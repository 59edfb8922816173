// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot_view.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace velko {

namespace {
int ToBar(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, INT_MAX));
}
}  // namespace

PlotView::PlotView(const PlotModel* model, QWidget* parent)
    : QWidget(parent), model_(model), bar_(new QScrollBar(Qt::Horizontal, this)) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::CustomContextMenu);
    bar_->setFocusPolicy(Qt::NoFocus);
    connect(bar_, &QScrollBar::valueChanged, this, &PlotView::scrolled);
    syncScrollBar();
}

QSize PlotView::plotSize() const {
    return QSize(width(), std::max(0, height() - bar_->sizeHint().height()));
}

PlotPaintJob PlotView::job(int cursor_x) const {
    PlotPaintJob j;
    j.model = model_;
    j.view = state_;
    j.hidden = hidden_;
    j.cursor_x = cursor_x;
    return j;
}

void PlotView::dataChanged() {
    if (model_->series_count() == 0) hidden_ = 0;  // cleared: the next first series shows
    syncScrollBar();
    if (!state_.paused) update();
}

void PlotView::setHidden(uint32_t mask) {
    hidden_ = mask;
    update();
}

CursorReading PlotView::cursorReading() const {
    return ReadCursor(model_->store(), layout_, cursor_x_);
}

QImage PlotView::picture() const {
    QImage img(plotSize(), QImage::Format_RGB32);
    QPainter p(&img);
    PaintPlot(p, img.size(), job(-1));
    return img;
}

void PlotView::viewChanged() {
    syncScrollBar();
    update();
}

void PlotView::togglePause() {
    TogglePause(state_, model_->store().end());
    viewChanged();
}

void PlotView::home() {
    GoHome(state_, model_->store().first(), model_->store().end());
    viewChanged();
}

void PlotView::end() {
    GoEnd(state_);
    viewChanged();
}

void PlotView::page(int pages) {
    const SampleStore& st = model_->store();
    const PlotWindow w = WindowOf(state_, st.first(), st.end());
    ScrollTo(state_, w.start + pages * w.span, st.first(), st.end());
    viewChanged();
}

void PlotView::setFixedRange(double a, double b) {
    SetFixedRange(state_, a, b);
    update();
}

void PlotView::clearFixedRange() {
    ClearFixedRange(state_);
    update();
}

FileResult PlotView::savePicture(const QString& path) const {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture().save(&buffer, "PNG")) {
        return {false, QStringLiteral("the picture could not be encoded")};
    }
    return WriteFileAtomically(path, png);
}

void PlotView::copyPicture() const {
    QGuiApplication::clipboard()->setImage(picture());
}

void PlotView::syncScrollBar() {
    const PlotScroll s = ScrollOf(state_, model_->store().first(), model_->store().end());
    syncing_ = true;
    bar_->setRange(0, ToBar(s.max));
    bar_->setPageStep(std::max(1, ToBar(s.page)));
    bar_->setSingleStep(std::max(1, ToBar(s.page / 10)));
    bar_->setValue(ToBar(s.value));
    syncing_ = false;
}

void PlotView::scrolled(int value) {
    if (syncing_) return;
    const SampleStore& st = model_->store();
    ScrollTo(state_, st.first() + value, st.first(), st.end());
    update();
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    layout_ = PaintPlot(p, plotSize(), job(cursor_x_));
}

void PlotView::resizeEvent(QResizeEvent*) {
    const int h = bar_->sizeHint().height();
    bar_->setGeometry(0, height() - h, width(), h);
}

void PlotView::wheelEvent(QWheelEvent* e) {
    const int notches = wheel_.Add(e->angleDelta().y());
    e->accept();
    if (notches == 0) return;
    const QRect& a = layout_.plot;
    const double anchor = a.width() > 0 ? double(e->position().x() - a.left()) / a.width() : 1.0;
    Zoom(state_, notches, anchor, model_->store().first(), model_->store().end());
    viewChanged();
}

void PlotView::mouseMoveEvent(QMouseEvent* e) {
    cursor_x_ = e->position().toPoint().x();
    update();
}

void PlotView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int s = LegendEntryAt(layout_, e->position().toPoint());
    if (s < 0 || s >= 32) return;
    hidden_ ^= 1u << s;
    update();
}

void PlotView::leaveEvent(QEvent*) {
    cursor_x_ = -1;
    update();
}

}  // namespace velko
