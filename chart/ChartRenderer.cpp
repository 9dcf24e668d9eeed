#include "chart/ChartRenderer.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "chart/SeriesDecimation.h"

namespace qx {

namespace {

QColor ToQColor(TChartColor c) {
    return QColor(c.Red(), c.Green(), c.Blue(), c.Alpha());
}

QColor Mix(const QColor& a, const QColor& b, double f) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * f),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * f),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * f));
}

double Luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Near-black or near-white text, whichever reads better on a background.
QColor ReadableOn(const QColor& background) {
    const QColor dark(20, 20, 20);
    const QColor light(235, 235, 235);
    return Contrast(dark, background) >= Contrast(light, background) ? dark : light;
}

// Colour of an axis element: its own when set, else the theme's.
QColor AxisColor(TChartColor own, const QColor& theme, const TChartRenderOptions& options) {
    return own.IsSet() ? TChartRenderer::SeriesColor(own, options) : theme;
}

// Device pixel geometry of one series' drawing.
struct TPixelGrid {
    double dpr;
    double left;    // device x of column 0's left edge (whole pixel)
    double offset;  // 0.5 for lines of odd device width, 0 for even
    const TAxisLayout* axis;

    double Row(double value) const {
        return std::floor(std::clamp(axis->ToPixel(value) * dpr, -1e7, 1e7));
    }
    QPointF Snapped(std::int64_t column, double value) const {
        return {(left + static_cast<double>(column) + offset) / dpr, (Row(value) + offset) / dpr};
    }
    // A point in device coordinates, not snapped (for points off the plot).
    QPointF Device(double position, double value) const {
        return {left + position + offset, Row(value) + offset};
    }
};

inline void AddVertex(std::vector<QPointF>& poly, const QPointF& p) {
    if (poly.empty() || poly.back() != p) poly.push_back(p);
}

// Buffers of a series' drawing, kept from frame to frame so a paint does
// not allocate them again.
struct TSeriesScratch {
    std::vector<QPointF> poly;
    QList<QLineF> segments;
    QList<QRectF> spans;      // the columns' runs from minimum to maximum
    QList<QRect> pixelSpans;  // the same as whole pixels (see DrawSeries)
    QList<QPoint> pixelEnds;  // their end pixels, antialiased
};

TSeriesScratch& SeriesScratch() {
    thread_local TSeriesScratch scratch;
    return scratch;
}

// The point where the segment from outside (device) to inside crosses
// x = bound, or outside itself when it is not beyond the bound.
QPointF ClipTo(QPointF outside, const QPointF& inside, double bound, bool leftSide) {
    const bool beyond = leftSide ? outside.x() < bound : outside.x() > bound;
    if (!beyond || outside.x() == inside.x()) return outside;
    const double t = (bound - outside.x()) / (inside.x() - outside.x());
    return {bound, outside.y() + t * (inside.y() - outside.y())};
}

void DrawMarker(QPainter& p, TMarkerStyle style, const QPointF& c, double r) {
    auto poly = [&](std::initializer_list<QPointF> pts) {
        QPolygonF polygon;
        for (const QPointF& d : pts) polygon << c + d;
        p.drawPolygon(polygon);
    };
    switch (style) {
        case TMarkerStyle::Rectangle: p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)); break;
        case TMarkerStyle::Circle: p.drawEllipse(c, r, r); break;
        case TMarkerStyle::Triangle: poly({{0, -r}, {r, r}, {-r, r}}); break;
        case TMarkerStyle::DownTriangle: poly({{0, r}, {r, -r}, {-r, -r}}); break;
        case TMarkerStyle::LeftTriangle: poly({{-r, 0}, {r, -r}, {r, r}}); break;
        case TMarkerStyle::RightTriangle: poly({{r, 0}, {-r, -r}, {-r, r}}); break;
        case TMarkerStyle::Diamond: poly({{0, -r}, {r, 0}, {0, r}, {-r, 0}}); break;
        case TMarkerStyle::Cross:
            p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
            p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
            break;
        case TMarkerStyle::DiagonalCross:
            p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            break;
        case TMarkerStyle::Star:
            p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
            p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
            p.drawLine(c + QPointF(-r * 0.7, -r * 0.7), c + QPointF(r * 0.7, r * 0.7));
            p.drawLine(c + QPointF(-r * 0.7, r * 0.7), c + QPointF(r * 0.7, -r * 0.7));
            break;
        case TMarkerStyle::SmallDot: p.drawEllipse(c, r / 3, r / 3); break;
        case TMarkerStyle::None: break;
    }
}

bool FilledMarker(TMarkerStyle style) {
    return style != TMarkerStyle::Cross && style != TMarkerStyle::DiagonalCross &&
           style != TMarkerStyle::Star;
}

QString LabelText(const std::string& label, bool multiLine) {
    QString text = QString::fromStdString(label);
    if (multiLine) text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    return text;
}

// A one pixel line's run ends this far (device pixels) inside the span of
// pixels it touches: antialiased, the end pixels get the three quarters
// cover a line's turning point gives them; aliased, the pixel centres stay
// inside. Wider lines cover their end pixels whole.
constexpr double kThinSpanInset = 0.25;

// Spans written straight into the scanlines of an ARGB32 premultiplied
// image: the pixels Qt's aliased rectangle and point fills give, without
// their per-call cost. The interior is the opaque colour, the end pixels
// the end colour composed over what is there (source over).
struct TDirectSpans {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QRect clip;     // device pixels that may be written
    QRgb fill = 0;  // premultiplied interior colour (opaque)
    QRgb end = 0;   // premultiplied end pixel colour
    int inset = 1;  // 1: end pixels blended (antialiased); 0: all filled
    int dx = 0;     // painter pixels to image pixels
    int dy = 0;

    static QRgb Over(QRgb source, QRgb dest) {
        // Qt's BYTE_MUL: each channel times a / 255, rounded as Qt does.
        const uint a = 255 - qAlpha(source);
        quint64 t = ((quint64(dest) | (quint64(dest) << 24)) & 0x00ff00ff00ff00ffULL) * a;
        t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
        t &= 0x00ff00ff00ff00ffULL;
        return source + (static_cast<uint>(t) | static_cast<uint>(t >> 24));
    }
    QRgb* Pixel(int x, int y) const { return reinterpret_cast<QRgb*>(bits + y * stride) + x; }
    void Span(int x, int lo, int hi) const {
        x += dx;
        lo += dy;
        hi += dy;
        if (x < clip.left() || x > clip.right()) return;
        const int from = std::max(lo + inset, clip.top());
        const int to = std::min(hi - inset, clip.bottom());
        for (int y = from; y <= to; ++y) *Pixel(x, y) = fill;
        if (inset == 0) return;
        if (lo >= clip.top() && lo <= clip.bottom()) *Pixel(x, lo) = Over(end, *Pixel(x, lo));
        if (hi >= clip.top() && hi <= clip.bottom()) *Pixel(x, hi) = Over(end, *Pixel(x, hi));
    }
};

class TPainterRun {
public:
    TPainterRun(TChart& chart, QPainter& painter, const TChartLayout& layout,
                const TChartRenderOptions& options)
        : chart_(chart), p_(painter), L_(layout), o_(options) {
        background_ = o_.palette.color(QPalette::Base);
        text_ = o_.palette.color(QPalette::Text);
        grid_ = Mix(background_, text_, 0.12);
        frame_ = Mix(background_, text_, 0.35);
        axis_ = Mix(background_, text_, 0.7);
        lineWidth_ = std::max(1.0, std::round(o_.devicePixelRatio));
    }

    void Draw() {
        p_.fillRect(QRectF(0, 0, L_.width, L_.height), background_);
        DrawGrid();
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, o_.antialiasing);
        for (int i = 0; i < chart_.SeriesCount(); ++i) DrawSeries(chart_.Series(i));
        p_.restore();
        DrawAxes();
        DrawLegend();
    }

private:
    double Dpr() const { return o_.devicePixelRatio; }
    // A coordinate on the centre of a device pixel (thin lines stay crisp).
    double Crisp(double v) const { return (std::floor(v * Dpr()) + 0.5) / Dpr(); }
    QPen Hairline(const QColor& c) const {
        QPen pen(c, std::max(1.0, std::round(o_.hairlineWidth * Dpr())) / Dpr());
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

    void DrawGrid() {
        const TRectD& plot = L_.plot;
        p_.setPen(Hairline(grid_));
        for (const TTick& t : L_.bottom.ticks) {
            const double x = Crisp(t.pos);
            p_.drawLine(QPointF(x, plot.top), QPointF(x, plot.Bottom()));
        }
        for (const TAxisLayout& a : L_.vertical) {
            if (!a.drawn) continue;
            for (const TTick& t : a.ticks) {
                const double y = Crisp(t.pos);
                p_.drawLine(QPointF(plot.left, y), QPointF(plot.Right(), y));
            }
        }
        p_.setPen(Hairline(frame_));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRectF(Crisp(plot.left), Crisp(plot.top),
                           Crisp(plot.Right()) - Crisp(plot.left),
                           Crisp(plot.Bottom()) - Crisp(plot.top)));
    }

    // Direct span writing where the painter draws onto a plain ARGB32
    // premultiplied image with source over composition, an opaque colour
    // and a rectangular clip; otherwise bits stays null and Qt fills them.
    TDirectSpans DirectSpans(const QColor& color) {
        TDirectSpans d;
        QPaintDevice* device = p_.device();
        if (!device || device->devType() != QInternal::Image || color.alpha() != 255 ||
            p_.compositionMode() != QPainter::CompositionMode_SourceOver || p_.opacity() != 1 ||
            !p_.hasClipping())
            return d;
        auto* image = static_cast<QImage*>(device);
        if (image->format() != QImage::Format_ARGB32_Premultiplied) return d;
        const QRectF clip = p_.deviceTransform().mapRect(p_.clipBoundingRect());
        if (clip != QRectF(clip.toRect())) return d;
        d.clip = clip.toRect() & image->rect();
        d.stride = image->bytesPerLine();
        d.dx = static_cast<int>(p_.deviceTransform().dx());
        d.dy = static_cast<int>(p_.deviceTransform().dy());
        d.fill = color.rgba();
        if (o_.antialiasing) {
            // The end colour as Qt premultiplies it: one point drawn on a
            // transparent pixel.
            QColor endColor = color;
            endColor.setAlphaF(color.alphaF() * (1 - kThinSpanInset));
            // Kept per colour: series keep their colours from frame to frame.
            thread_local std::unordered_map<QRgb, QRgb> premultiplied;
            const QRgb key = endColor.rgba();
            auto it = premultiplied.find(key);
            if (it == premultiplied.end()) {
                if (premultiplied.size() >= 256) premultiplied.clear();
                QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
                one.fill(0);
                QPainter q(&one);
                QPen endPen(endColor, 0);
                endPen.setCosmetic(true);
                q.setPen(endPen);
                q.drawPoint(QPoint(0, 0));
                q.end();
                it = premultiplied.emplace(key, one.pixel(0, 0)).first;
            }
            d.end = it->second;
        } else {
            d.inset = 0;
        }
        // Writes where the painter writes (the image it has begun on).
        d.bits = const_cast<uchar*>(image->constBits());
        return d;
    }

    void DrawSeries(const TChartSeries& s) {
        const TSeriesPoints& points = s.Points();
        const TAxisLayout* axis = L_.Vertical(s.VerticalAxis());
        if (!s.Active() || points.Empty() || !axis || !(L_.bottom.max > L_.bottom.min)) return;
        const double dpr = Dpr();
        const double leftDev = std::round(L_.plot.left * dpr);
        const double rightDev = std::round(L_.plot.Right() * dpr);
        const auto columns = static_cast<std::int64_t>(std::max(1.0, rightDev - leftDev));
        const TColumnMap map{L_.bottom.min,
                             static_cast<double>(columns) / (L_.bottom.max - L_.bottom.min)};
        const TPixelGrid grid{dpr, leftDev, std::fmod(lineWidth_, 2) == 1 ? 0.5 : 0.0, axis};

        // The series stays inside its axis' span of the plot.
        const double top = std::floor(std::max(axis->from, L_.plot.top) * dpr) / dpr;
        const double bottom = std::ceil(std::min(axis->to, L_.plot.Bottom()) * dpr) / dpr;
        p_.setClipRect(QRectF(leftDev / dpr, top, (rightDev - leftDev) / dpr, bottom - top));

        const std::size_t i0 = points.LowerBound(L_.bottom.min);
        const std::size_t i1 = points.UpperBound(L_.bottom.max);
        poly_.clear();
        // The neighbours just outside the time range carry the line to the
        // plot's edges; they are cut where they leave the drawable range.
        const double leftBound = leftDev - 2;
        const double rightBound = leftDev + static_cast<double>(columns) + 2;
        auto device = [&](std::size_t i) {
            return grid.Device(map.Position(points.X(i)), points.Y(i));
        };
        auto snappedDevice = [&](std::size_t i) {
            const QPointF p = grid.Snapped(map.Column(points.X(i)), points.Y(i));
            return QPointF(p.x() * dpr, p.y() * dpr);
        };
        const bool hasLeft = i0 > 0;
        const bool hasRight = i1 < points.Count();
        if (hasLeft) {
            const QPointF inner = i0 < i1    ? snappedDevice(i0)
                                  : hasRight ? device(i1)
                                             : device(i0 - 1);
            const QPointF edge = ClipTo(device(i0 - 1), inner, leftBound, true);
            AddVertex(poly_, edge / dpr);
        }
        // Each column's run from minimum to maximum is filled as a span
        // over the device pixels a line along it covers; the line then only
        // needs each column's first and last point. Lines wider
        // than three device pixels have round ends narrower than the span
        // and keep the run in the line.
        spans_.clear();
        pixelSpans_.clear();
        pixelEnds_.clear();
        const bool spans = o_.decimate && lineWidth_ <= 3;
        // Drawn onto whole pixels of an image, one pixel wide spans are
        // filled as pixel rectangles (Qt's fast path): the interior whole,
        // the end pixels at the cover an antialiased span gives them.
        const QTransform& toDevice = p_.deviceTransform();
        const bool pixelSpans = spans && lineWidth_ == 1 && dpr == 1 && p_.paintEngine() &&
                                p_.paintEngine()->type() == QPaintEngine::Raster &&
                                toDevice.type() <= QTransform::TxTranslate &&
                                toDevice.dx() == std::trunc(toDevice.dx()) &&
                                toDevice.dy() == std::trunc(toDevice.dy());
        const QColor color = TChartRenderer::SeriesColor(s.Color(), o_);
        TDirectSpans direct;
        if (pixelSpans) direct = DirectSpans(color);
        const double half = lineWidth_ / 2;
        const double inset = lineWidth_ == 1 ? kThinSpanInset : 0;
        // Only the rows of a column's minimum and maximum are drawn.
        auto rows = [&grid](double v) { return grid.Row(v); };
        if (spans) {
            ForEachColumn(
                points, map, i0, i1,
                [&](const TColumnSummary& c) {
                    const double first = points.Y(c.first);
                    const double last = points.Y(c.last);
                    AddVertex(poly_, grid.Snapped(c.column, first));
                    const double a = grid.Row(c.values.min);
                    const double b = grid.Row(c.values.max);
                    if (a != b && pixelSpans) {
                        const int x = static_cast<int>(leftDev) + static_cast<int>(c.column);
                        const int lo = static_cast<int>(std::min(a, b));
                        const int hi = static_cast<int>(std::max(a, b));
                        if (direct.bits) {
                            direct.Span(x, lo, hi);
                        } else if (!o_.antialiasing) {
                            pixelSpans_.append(QRect(x, lo, 1, hi - lo + 1));
                        } else {
                            if (hi - lo > 1) pixelSpans_.append(QRect(x, lo + 1, 1, hi - lo - 1));
                            pixelEnds_.append(QPoint(x, lo));
                            pixelEnds_.append(QPoint(x, hi));
                        }
                    } else if (a != b) {
                        const double x =
                            leftDev + static_cast<double>(c.column) + grid.offset - half;
                        const double y = std::min(a, b) + grid.offset - half + inset;
                        spans_.append(QRectF(x / dpr, y / dpr, lineWidth_ / dpr,
                                             (std::abs(a - b) + lineWidth_ - 2 * inset) / dpr));
                    }
                    AddVertex(poly_, grid.Snapped(c.column, last));
                },
                rows);
        } else if (o_.decimate) {
            ForEachColumn(
                points, map, i0, i1,
                [&](const TColumnSummary& c) {
                    const double first = points.Y(c.first);
                    const double last = points.Y(c.last);
                    AddVertex(poly_, grid.Snapped(c.column, first));
                    if (first <= last) {
                        AddVertex(poly_, grid.Snapped(c.column, c.values.min));
                        AddVertex(poly_, grid.Snapped(c.column, c.values.max));
                    } else {
                        AddVertex(poly_, grid.Snapped(c.column, c.values.max));
                        AddVertex(poly_, grid.Snapped(c.column, c.values.min));
                    }
                    AddVertex(poly_, grid.Snapped(c.column, last));
                },
                rows);
        } else {
            for (std::size_t i = i0; i < i1; ++i)
                AddVertex(poly_, grid.Snapped(map.Column(points.X(i)), points.Y(i)));
        }
        if (hasRight) {
            const QPointF inner = i0 < i1   ? snappedDevice(i1 - 1)
                                  : hasLeft ? device(i0 - 1)
                                            : device(i1);
            const QPointF edge = ClipTo(device(i1), inner, rightBound, false);
            AddVertex(poly_, edge / dpr);
        }

        // A cosmetic pen of whole device pixels: one pixel wide it is drawn
        // segment by segment, wider with round joins, so neither depends on
        // how many points a column's run is drawn through.
        QPen pen(color, lineWidth_);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (!spans_.isEmpty()) {
            // Filled before the line: where the line's antialiased edges
            // fall on a span, the span's colour stays.
            p_.save();
            p_.setPen(Qt::NoPen);
            p_.setBrush(color);
            p_.drawRects(spans_);
            p_.restore();
        }
        if (!pixelSpans_.isEmpty() || !pixelEnds_.isEmpty()) {
            p_.save();
            p_.setRenderHint(QPainter::Antialiasing, false);
            p_.setPen(Qt::NoPen);
            p_.setBrush(color);
            p_.drawRects(pixelSpans_);
            QColor endColor = color;
            endColor.setAlphaF(color.alphaF() * (1 - kThinSpanInset));
            QPen endPen(endColor, 0);
            endPen.setCosmetic(true);
            p_.setPen(endPen);
            p_.drawPoints(pixelEnds_.constData(), static_cast<int>(pixelEnds_.size()));
            p_.restore();
        }
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        if (poly_.size() == 1) {
            p_.drawPoint(poly_.front());
        } else if (!o_.antialiasing && lineWidth_ == 1) {
            // Thin aliased polylines leave out a pixel where the line turns
            // back; separate segments keep both ends, so every point's pixel
            // is drawn and a column's run reads the same from any points.
            segments_.resize(static_cast<qsizetype>(poly_.size()) - 1);
            for (std::size_t i = 1; i < poly_.size(); ++i)
                segments_[static_cast<qsizetype>(i) - 1] = QLineF(poly_[i - 1], poly_[i]);
            p_.drawLines(segments_);
        } else {
            p_.drawPolyline(poly_.data(), static_cast<int>(poly_.size()));
        }

        // Markers while they stand apart; denser points would merge them
        // into a band that hides the line.
        if (s.MarkerVisible() && s.MarkerStyle() != TMarkerStyle::None &&
            static_cast<std::int64_t>(i1 - i0) * 3 <=
                columns / static_cast<std::int64_t>(std::max(1.0, dpr))) {
            p_.setPen(QPen(color.darker(140), 1 / dpr));
            p_.setBrush(FilledMarker(s.MarkerStyle()) ? QBrush(color) : QBrush(Qt::NoBrush));
            if (!FilledMarker(s.MarkerStyle())) p_.setPen(QPen(color, lineWidth_ / dpr));
            for (std::size_t i = i0; i < i1; ++i)
                DrawMarker(p_, s.MarkerStyle(), grid.Snapped(map.Column(points.X(i)), points.Y(i)),
                           3.5);
        }
        p_.setClipping(false);
    }

    void DrawAxes() {
        const double lh = QFontMetricsF(o_.font, p_.device()).height();
        for (const TAxisLayout& a : L_.vertical) {
            if (!a.drawn) continue;
            const TChartAxis* axis = chart_.Axis(a.id);
            const double x = Crisp(a.line);
            p_.setPen(Hairline(AxisColor(axis->LineColor(), axis_, o_)));
            p_.drawLine(QPointF(x, a.from), QPointF(x, a.to));
            p_.setPen(Hairline(AxisColor(axis->TickColor(), axis_, o_)));
            for (const TTick& t : a.ticks) {
                const double y = Crisp(t.pos);
                p_.drawLine(QPointF(x - kTickLength, y), QPointF(x, y));
            }
            p_.setPen(AxisColor(axis->LabelColor(), text_, o_));
            const double right = a.line - kTickLength - kLabelGap;
            for (const TTick& t : a.ticks) {
                const QString text = LabelText(t.label, axis->MultiLineLabels());
                const double h = lh * static_cast<double>(text.count(QLatin1Char('\n')) + 1);
                p_.drawText(QRectF(right - 1000, t.pos - h / 2, 1000, h),
                            Qt::AlignRight | Qt::AlignVCenter, text);
            }
        }
        if (!L_.bottom.drawn) return;
        const TChartAxis& axis = chart_.BottomAxis();
        const double y = Crisp(L_.bottom.line);
        p_.setPen(Hairline(AxisColor(axis.LineColor(), axis_, o_)));
        p_.drawLine(QPointF(L_.plot.left, y), QPointF(L_.plot.Right(), y));
        p_.setPen(Hairline(AxisColor(axis.TickColor(), axis_, o_)));
        for (const TTick& t : L_.bottom.ticks) {
            const double x = Crisp(t.pos);
            p_.drawLine(QPointF(x, y), QPointF(x, y + kTickLength));
        }
        p_.setPen(AxisColor(axis.LabelColor(), text_, o_));
        const double top = L_.bottom.line + kTickLength + kLabelGap;
        const bool upright = axis.LabelAngle() == 90;
        for (const TTick& t : L_.bottom.ticks) {
            const QString text = LabelText(t.label, axis.MultiLineLabels());
            const double h = lh * static_cast<double>(text.count(QLatin1Char('\n')) + 1);
            if (upright) {
                p_.save();
                p_.translate(t.pos, top);
                p_.rotate(-90);
                p_.drawText(QRectF(-1000, -h / 2, 1000, h), Qt::AlignRight | Qt::AlignVCenter,
                            text);
                p_.restore();
            } else {
                p_.drawText(QRectF(t.pos - 500, top, 1000, h), Qt::AlignHCenter | Qt::AlignTop,
                            text);
            }
        }
    }

    void DrawLegend() {
        QColor text = text_;
        QColor back = background_;
        if (chart_.LegendColor().IsSet() && !L_.legendItems.empty()) {
            back = ToQColor(chart_.LegendColor());
            text = ReadableOn(back);
            const TRectD& r = L_.legend;
            p_.fillRect(QRectF(r.left, r.top, r.width, r.height), back);
        }
        const QColor muted = Mix(back, text, 0.55);
        for (const TLegendItem& item : L_.legendItems) {
            const double lh = item.box.height;
            if (item.series < 0) {
                p_.setPen(muted);
                p_.drawText(QRectF(item.box.left, item.box.top, item.box.width, lh),
                            Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(item.title));
                continue;
            }
            const TChartSeries& s = chart_.Series(item.series);
            const QColor color = TChartRenderer::SeriesColor(s.Color(), o_);
            const double cy = Crisp(item.box.top + lh / 2);
            p_.save();
            p_.setRenderHint(QPainter::Antialiasing, o_.antialiasing);
            QPen pen(color, lineWidth_ / Dpr());
            pen.setCapStyle(Qt::FlatCap);
            p_.setPen(pen);
            p_.drawLine(QPointF(item.box.left, cy), QPointF(item.box.left + 2 * lh, cy));
            if (s.MarkerVisible() && s.MarkerStyle() != TMarkerStyle::None) {
                p_.setBrush(FilledMarker(s.MarkerStyle()) ? QBrush(color) : QBrush(Qt::NoBrush));
                if (FilledMarker(s.MarkerStyle())) p_.setPen(QPen(color.darker(140), 1 / Dpr()));
                DrawMarker(p_, s.MarkerStyle(), QPointF(item.box.left + lh, cy), 3.5);
            }
            p_.restore();
            p_.setPen(s.Active() ? text : muted);
            p_.drawText(
                QRectF(item.box.left + 2 * lh + 4, item.box.top, item.box.width - 2 * lh - 4, lh),
                Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(item.title));
        }
    }

    TChart& chart_;
    QPainter& p_;
    const TChartLayout& L_;
    const TChartRenderOptions& o_;
    QColor background_;
    QColor text_;
    QColor grid_;
    QColor frame_;
    QColor axis_;
    double lineWidth_;  // series lines, device pixels
    TSeriesScratch& scratch_ = SeriesScratch();
    std::vector<QPointF>& poly_ = scratch_.poly;
    QList<QLineF>& segments_ = scratch_.segments;
    QList<QRectF>& spans_ = scratch_.spans;
    QList<QRect>& pixelSpans_ = scratch_.pixelSpans;
    QList<QPoint>& pixelEnds_ = scratch_.pixelEnds;
};

}  // namespace

TQtFontMetrics::TQtFontMetrics(const QFont& font, QPaintDevice* device)
    : font_(font), device_(device), lineHeight_(QFontMetricsF(font, device).height()) {}

double TQtFontMetrics::TextWidth(std::string_view text) const {
    return QFontMetricsF(font_, device_)
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

const TChartLayout& TChartRenderer::Render(TChart& chart, QPainter& painter, const QRectF& target,
                                           const TChartRenderOptions& options) {
    const TQtFontMetrics metrics(options.font, painter.device());
    const TChartLayout& layout = chart.Layout(target.width(), target.height(), metrics);
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRectF(0, 0, target.width(), target.height()));
    painter.setFont(options.font);
    if (chart.BackColor().IsSet()) {
        // A background of the chart's own: text and axes in whichever of
        // black and white reads on it, series colours adjusted against it.
        TChartRenderOptions own = options;
        own.palette.setColor(QPalette::Base, ToQColor(chart.BackColor()));
        own.palette.setColor(QPalette::Text, ReadableOn(ToQColor(chart.BackColor())));
        TPainterRun(chart, painter, layout, own).Draw();
    } else {
        TPainterRun(chart, painter, layout, options).Draw();
    }
    painter.restore();
    return layout;
}

QImage TChartRenderer::RenderImage(TChart& chart, const QSize& size,
                                   const TChartRenderOptions& options) {
    const qreal dpr = options.devicePixelRatio;
    QImage image(QSize(qRound(size.width() * dpr), qRound(size.height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    Render(chart, painter, QRectF(0, 0, size.width(), size.height()), options);
    return image;
}

void TChartRenderer::DrawMarker(QPainter& painter, TMarkerStyle style, const QPointF& c, double r) {
    qx::DrawMarker(painter, style, c, r);
}

QRectF TChartRenderer::RenderPage(TChart& chart, QPainter& painter, const QRectF& page,
                                  double unitsPerInch, const TChartRenderOptions& options) {
    const TRectD r = PrintRect(chart.PrintMargins(), page.width(), page.height());
    const QRectF target(page.left() + r.left, page.top() + r.top, r.width, r.height);
    if (target.isEmpty() || !(unitsPerInch > 0) || !std::isfinite(unitsPerInch)) return target;
    // Painter units per layout unit.
    const double scale =
        unitsPerInch / kPrintUnitsPerInch / PrintDetailScale(chart.PrintResolution());
    TChartRenderOptions o = options;
    // Layout units stand for pixels of a screen of kPrintUnitsPerInch: the
    // font is sized in them so that the painter's scale sizes it on paper.
    if (o.font.pixelSize() <= 0) {
        const double points = o.font.pointSizeF() > 0 ? o.font.pointSizeF() : 9;
        o.font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(points * kPrintUnitsPerInch / 72))));
    }
    o.devicePixelRatio = options.devicePixelRatio * scale;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    Render(chart, painter, QRectF(0, 0, target.width() / scale, target.height() / scale), o);
    painter.restore();
    return target;
}

TChartRenderOptions TChartRenderer::PrintOptions(const QFont& font) {
    TChartRenderOptions o;
    o.palette.setColor(QPalette::Base, Qt::white);
    o.palette.setColor(QPalette::Text, Qt::black);
    o.font = font;
    o.hairlineWidth = 0.75;
    return o;
}

QColor TChartRenderer::SeriesColor(TChartColor color, const TChartRenderOptions& options) {
    QColor c = ToQColor(color);
    if (!options.adjustContrast) return c;
    const QColor background = options.palette.color(QPalette::Base);
    const QColor toward = Luminance(background) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    const QColor original = c;
    for (int step = 1; step <= 14 && Contrast(c, background) < 3.5; ++step)
        c = Mix(original, toward, step * 0.06);
    return c;
}

}  // namespace qx
