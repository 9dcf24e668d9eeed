/*
 * Implements the chart model declared in Chart.h. Every axis and series setter stores its value
 * and calls Touch, which forwards to the owning chart's Changed. Changed sets the dirty flag and
 * calls the change handler only on a clean-to-dirty step. Layout is the point where the work
 * happens: it runs UpdateRanges (bottom axis first) and ComputeLayout only when the chart is dirty
 * or the size or font metrics differ, then marks the chart clean again. AddSeries picks a palette
 * colour, and Axis looks up the four fixed axes or the list of custom axes by id.
 */
#include "chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/ChartFormat.h"

namespace qx {

namespace {

// One second in days, the unit of chart times (86400 seconds a day).
constexpr double kSecond = 1.0 / 86400.0;

// A value that is not finite yields the fallback, and callers pass the field's current value, so
// NaN leaves the setting as it was; other values are held within 0 to 100.
double ClampPercent(double percent, double fallback) {
    if (!std::isfinite(percent)) return fallback;
    return std::clamp(percent, 0.0, 100.0);
}

// Ordered, non-empty ends of a range; false when an end is not finite.
bool NormalRange(double& a, double& b, double increment, bool dateTime) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    if (a > b) std::swap(a, b);
    if (a == b) {
        const double base = increment > 0 ? increment : dateTime ? kSecond : 1.0;
        // The widening grows with the magnitude so that a large end still moves. For a == b == 5
        // with no increment on a value axis, base is 1 and d = max(1, 5e-12) = 1, giving [4, 6].
        // For a == b == 1e15, d = max(1, 1000) = 1000.
        const double d = std::max(base, std::fabs(a) * 1e-12);
        a -= d;
        b += d;
    }
    return true;
}

}  // namespace

// --- TChartAxis

void TChartAxis::Touch() {
    chart_->Changed();
}

void TChartAxis::SetVisible(bool visible) {
    // Setting the same value returns before Touch, so it does not mark the chart dirty or call the
    // change handler.
    if (visible_ == visible) return;
    visible_ = visible;
    Touch();
}

void TChartAxis::SetAutomatic(bool automatic) {
    if (automatic_ == automatic) return;
    automatic_ = automatic;
    Touch();
}

void TChartAxis::SetMinMax(double a, double b) {
    // The check against the stored ends comes after normalising, so passing the current ends in
    // reverse order is not counted as a change either.
    if (!NormalRange(a, b, increment_, dateTime_)) return;
    if (a == min_ && b == max_) return;
    min_ = a;
    max_ = b;
    Touch();
}

void TChartAxis::SetStartPosition(double percent) {
    start_ = ClampPercent(percent, start_);
    Touch();
}

void TChartAxis::SetEndPosition(double percent) {
    end_ = ClampPercent(percent, end_);
    Touch();
}

void TChartAxis::SetPositionPercent(double percent) {
    offset_ = ClampPercent(percent, offset_);
    Touch();
}

void TChartAxis::SetTickColor(TChartColor c) {
    tickColor_ = c;
    Touch();
}

void TChartAxis::SetLineColor(TChartColor c) {
    lineColor_ = c;
    Touch();
}

void TChartAxis::SetLabelColor(TChartColor c) {
    labelColor_ = c;
    Touch();
}

void TChartAxis::SetIncrement(double increment) {
    // Zero stands for "any step", so NaN, infinities and non-positive steps all reset the
    // increment to it.
    increment_ = std::isfinite(increment) && increment > 0 ? increment : 0;
    Touch();
}

void TChartAxis::SetValueFormat(std::string format) {
    valueFormat_ = std::move(format);
    Touch();
}

void TChartAxis::SetDateTime(bool dateTime) {
    dateTime_ = dateTime;
    Touch();
}

void TChartAxis::SetDateTimeFormat(std::string format) {
    dateTimeFormat_ = std::move(format);
    Touch();
}

void TChartAxis::SetMultiLineLabels(bool multiLine) {
    multiLine_ = multiLine;
    Touch();
}

void TChartAxis::SetLabelAngle(int degrees) {
    // Folds any angle into [0, 180) and then snaps it. For -30: -30 % 180 = -30, plus 180 gives
    // 150, which is outside [45, 135), so the angle becomes 0. For 100 or 270 (270 % 180 = 90), it
    // becomes 90.
    const int a = ((degrees % 180) + 180) % 180;
    angle_ = a >= 45 && a < 135 ? 90 : 0;
    Touch();
}

std::string TChartAxis::LabelText(double value) const {
    if (dateTime_) {
        // The separators are read from the chart on each call, so a later SetSeparators changes
        // the labels without touching the axis.
        return FormatDateTime(value, dateTimeFormat_, chart_->DateSeparator(),
                              chart_->TimeSeparator());
    }
    return FormatNumber(value, valueFormat_, chart_->DecimalSeparator(),
                        chart_->ThousandSeparator());
}

// --- TChartSeries

void TChartSeries::Touch() {
    chart_->Changed();
}

void TChartSeries::SetTitle(std::string title) {
    title_ = std::move(title);
    Touch();
}

void TChartSeries::SetColor(TChartColor color) {
    color_ = color;
    Touch();
}

void TChartSeries::SetActive(bool active) {
    active_ = active;
    Touch();
}

void TChartSeries::SetMarkerStyle(TMarkerStyle style) {
    marker_ = style;
    Touch();
}

void TChartSeries::SetMarkerVisible(bool visible) {
    if (markerVisible_ == visible) return;
    markerVisible_ = visible;
    Touch();
}

void TChartSeries::SetVerticalAxis(TAxisId axis) {
    const TChartAxis* a = chart_->Axis(axis);
    // An id that names no axis, or one that names a horizontal axis, falls back to the left axis,
    // so a series never stays bound to the bottom or top axis.
    axis_ = a && !a->Horizontal() ? axis : kLeftAxis;
    Touch();
}

std::size_t TChartSeries::AddXY(double x, double y) {
    const std::size_t i = points_.Add(x, y);
    // Add returns npos for a rejected point, and in that case the chart is not marked changed.
    if (i != TSeriesPoints::npos) Touch();
    return i;
}

void TChartSeries::Delete(std::size_t i) {
    // Out-of-range indices and empty deletes are ignored without marking a change.
    if (i >= points_.Count()) return;
    points_.Delete(i);
    Touch();
}

void TChartSeries::DeleteFront(std::size_t n) {
    if (n == 0 || points_.Empty()) return;
    points_.DeleteFront(n);
    Touch();
}

std::size_t TChartSeries::TrimBefore(double x) {
    const std::size_t n = points_.TrimBefore(x);
    if (n > 0) Touch();
    return n;
}

void TChartSeries::Clear() {
    points_.Clear();
    Touch();
}

// --- TChart

TChart::TChart()
    : left_(this, kLeftAxis),
      bottom_(this, kBottomAxis),
      right_(this, kRightAxis),
      top_(this, kTopAxis),
      palette_(SeriesPalette.begin(), SeriesPalette.end()) {
    // The constructor sets the fields directly instead of calling the setters, so no change
    // handler runs while the chart is being built; dirty_ already starts true.
    bottom_.dateTime_ = true;
    right_.visible_ = false;
    top_.visible_ = false;
}

TChart::~TChart() = default;

TChartSeries& TChart::AddSeries(std::string title) {
    // Marks the palette entries that existing series hold. Entries held past the end of a palette
    // that SetPalette has since shortened are ignored.
    std::vector<bool> held(palette_.size(), false);
    for (const auto& s : series_) {
        if (s->paletteIndex_ < held.size()) held[s->paletteIndex_] = true;
    }
    // The first free entry whose colour no series shows yet: the palette
    // repeats some colours (its first two are both red), and two lines in
    // one colour cannot be told apart. Once every colour is shown, the
    // first free entry.
    const auto shown = [&](TChartColor c) {
        for (const auto& s : series_)
            if (s->color_ == c) return true;
        return false;
    };
    std::size_t index = 0;
    while (index < held.size() && (held[index] || shown(palette_[index]))) ++index;
    // When every colour is already shown, the first entry no series holds is taken. When every
    // entry is held, the index runs past the palette: with 4 entries all held, index 4 wraps to
    // palette_[4 % 4], which is the first colour.
    if (index == held.size()) {
        index = 0;
        while (index < held.size() && held[index]) ++index;
    }
    if (index == held.size()) index = series_.size();
    // nextSeriesId_ only ever increases, so ids are never reused even after RemoveSeries or
    // ClearSeries.
    auto series = std::unique_ptr<TChartSeries>(new TChartSeries(this, nextSeriesId_++));
    series->paletteIndex_ = index;
    // An empty palette falls back to the first built-in colour; the modulo covers an index beyond
    // the palette.
    series->color_ = palette_.empty() ? SeriesPalette[0] : palette_[index % palette_.size()];
    series->title_ = std::move(title);
    series_.push_back(std::move(series));
    Changed();
    return *series_.back();
}

int TChart::IndexOf(const TChartSeries* series) const {
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i].get() == series) return static_cast<int>(i);
    }
    return -1;
}

TChartSeries* TChart::SeriesById(std::uint64_t id) {
    for (const auto& s : series_) {
        if (s->id_ == id) return s.get();
    }
    return nullptr;
}

void TChart::RemoveSeries(int index) {
    if (index < 0 || index >= SeriesCount()) return;
    series_.erase(series_.begin() + index);
    Changed();
}

void TChart::ClearSeries() {
    series_.clear();
    Changed();
}

TChartAxis* TChart::Axis(TAxisId id) {
    // Both overloads share the const lookup, and the cast only restores the constness of the chart
    // this was called on.
    return const_cast<TChartAxis*>(std::as_const(*this).Axis(id));
}

const TChartAxis* TChart::Axis(TAxisId id) const {
    switch (id) {
        case kLeftAxis: return &left_;
        case kBottomAxis: return &bottom_;
        case kRightAxis: return &right_;
        case kTopAxis: return &top_;
        default: break;
    }
    for (const auto& a : custom_) {
        if (a->id_ == id) return a.get();
    }
    return nullptr;
}

TAxisId TChart::AddCustomAxis() {
    // Custom ids start at nextAxisId_ (0) and grow, so none is handed out twice.
    custom_.push_back(std::unique_ptr<TChartAxis>(new TChartAxis(this, nextAxisId_++)));
    Changed();
    return custom_.back()->id_;
}

bool TChart::RemoveCustomAxis(TAxisId id) {
    const auto it =
        std::find_if(custom_.begin(), custom_.end(), [id](const auto& a) { return a->id_ == id; });
    if (it == custom_.end()) return false;
    custom_.erase(it);
    for (const auto& s : series_) {
        if (s->axis_ == id) s->axis_ = kLeftAxis;
    }
    Changed();
    return true;
}

void TChart::ClearCustomAxes() {
    custom_.clear();
    for (const auto& s : series_) {
        // Custom ids are at least 0, so this moves every series drawn against a custom axis back
        // to the left axis.
        if (s->axis_ >= 0) s->axis_ = kLeftAxis;
    }
    Changed();
}

TValueRange TChart::Extent(TAxisId id) const {
    TValueRange r;
    if (id == kBottomAxis) {
        for (const auto& s : series_) {
            if (!s->active_ || s->points_.Empty()) continue;
            // Only the first and last x of each series are read, which relies on the points being
            // kept in time order.
            r.Include(s->points_.FirstX());
            r.Include(s->points_.LastX());
        }
        return r;
    }
    const bool allTimes = bottom_.automatic_;
    for (const auto& s : series_) {
        if (!s->active_ || s->axis_ != id || s->points_.Empty()) continue;
        // While the bottom axis is automatic, all of a series' values count; otherwise only those
        // timed inside the bottom axis' current range count.
        r.Include(allTimes ? s->points_.ValueRange(0, s->points_.Count())
                           : s->points_.ValueRangeInTime(bottom_.min_, bottom_.max_));
    }
    return r;
}

void TChart::UpdateRanges() {
    auto update = [this](TChartAxis& axis) {
        // Manual axes keep their range. An invalid extent (no active series with points) also
        // leaves the range unchanged.
        if (!axis.automatic_) return;
        const TValueRange r = Extent(axis.id_);
        if (!r.valid) return;
        double a = r.min;
        double b = r.max;
        // A single value is widened the same way as in SetMinMax: one point at 3 on the left axis
        // gives [2, 4].
        if (NormalRange(a, b, axis.increment_, axis.dateTime_)) {
            axis.min_ = a;
            axis.max_ = b;
        }
    };
    update(bottom_);  // first: the vertical extents take the time range
    update(left_);
    update(right_);
    for (const auto& a : custom_) update(*a);
}

void TChart::SetPalette(std::vector<TChartColor> palette) {
    palette_ = std::move(palette);
    Changed();
}

void TChart::SetLegendVisible(bool visible) {
    legendVisible_ = visible;
    Changed();
}

void TChart::SetLegendColor(TChartColor color) {
    legendColor_ = color;
    Changed();
}

void TChart::SetBackColor(TChartColor color) {
    backColor_ = color;
    Changed();
}

void TChart::SetPrintMargins(const TPrintMargins& margins) {
    // Print settings do not call Changed, so they trigger no redraw.
    printMargins_ = SanitizedMargins(margins);
}

void TChart::SetPrintResolution(int resolution) {
    printResolution_ = std::clamp(resolution, kMinPrintResolution, kMaxPrintResolution);
}

void TChart::SetMarginLeft(double percent) {
    if (!std::isfinite(percent)) return;
    // A margin that is not finite is dropped without a change; other margins are held within 0 to
    // 50 percent.
    marginLeft_ = std::clamp(percent, 0.0, 50.0);
    Changed();
}

void TChart::SetSeparators(char decimalSeparator, char thousandSeparator, char dateSeparator,
                           char timeSeparator) {
    decimalSeparator_ = decimalSeparator;
    thousandSeparator_ = thousandSeparator;
    dateSeparator_ = dateSeparator;
    timeSeparator_ = timeSeparator;
    Changed();
}

void TChart::Changed() {
    const bool wasClean = !dirty_;
    dirty_ = true;
    // Only the first change after a clean state calls the handler. Three setters in a row give one
    // call, and later calls come only after Layout has cleaned the chart.
    if (wasClean && onChange_) onChange_();
}

const TChartLayout& TChart::Layout(double width, double height, const IChartFontMetrics& metrics) {
    const double lineHeight = metrics.LineHeight();
    const double digitWidth = metrics.TextWidth("0");
    // The cache key is the size plus the line height and the width of "0", so a font change also
    // forces a new layout. The cached layout is returned by reference.
    if (!dirty_ && layoutValid_ && width == layoutWidth_ && height == layoutHeight_ &&
        lineHeight == layoutLineHeight_ && digitWidth == layoutDigitWidth_)
        return layout_;
    UpdateRanges();
    layout_ = ComputeLayout(*this, width, height, metrics);
    layoutValid_ = true;
    layoutWidth_ = width;
    layoutHeight_ = height;
    layoutLineHeight_ = lineHeight;
    layoutDigitWidth_ = digitWidth;
    // The chart is cleaned only after a full layout, so the next change calls the handler again.
    dirty_ = false;
    return layout_;
}

}  // namespace qx
