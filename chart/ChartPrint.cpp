/*
 * Helpers for percent print margins: side access by TMarginSide (used by the preview's dragging),
 * the rules that keep opposite margins under 100 together, the margins' rectangle on a page,
 * margins that centre a chart at its own aspect, and the layout scale of the print detail setting.
 */
#include "chart/ChartPrint.h"

#include <algorithm>
#include <cmath>

namespace qx {

TMarginSide OppositeSide(TMarginSide side) {
    switch (side) {
        case TMarginSide::Left: return TMarginSide::Right;
        case TMarginSide::Top: return TMarginSide::Bottom;
        case TMarginSide::Right: return TMarginSide::Left;
        case TMarginSide::Bottom: return TMarginSide::Top;
    }
    // Reached only for a value outside the enum's four sides.
    return TMarginSide::Left;
}

int MarginOf(const TPrintMargins& margins, TMarginSide side) {
    switch (side) {
        case TMarginSide::Left: return margins.left;
        case TMarginSide::Top: return margins.top;
        case TMarginSide::Right: return margins.right;
        case TMarginSide::Bottom: return margins.bottom;
    }
    return 0;
}

void SetMarginOf(TPrintMargins& margins, TMarginSide side, int percent) {
    switch (side) {
        case TMarginSide::Left: margins.left = percent; break;
        case TMarginSide::Top: margins.top = percent; break;
        case TMarginSide::Right: margins.right = percent; break;
        case TMarginSide::Bottom: margins.bottom = percent; break;
    }
}

bool MarginFits(const TPrintMargins& margins, TMarginSide side, int percent) {
    // E.g. with the opposite margin at 30, 69 fits and 70 does not.
    return percent >= 0 && percent <= 100 && percent + MarginOf(margins, OppositeSide(side)) < 100;
}

TPrintMargins SanitizedMargins(TPrintMargins m) {
    // Clamped first so the sums below are of 0..100 values.
    for (int* v : {&m.left, &m.top, &m.right, &m.bottom}) *v = std::clamp(*v, 0, 100);
    // E.g. left 60, right 50 becomes right 39; left 100, right 0 gives right 0, so the next line
    // sets left to 99.
    if (m.left + m.right >= 100) m.right = std::max(0, 99 - m.left);
    if (m.left + m.right >= 100) m.left = 99;
    if (m.top + m.bottom >= 100) m.bottom = std::max(0, 99 - m.top);
    if (m.top + m.bottom >= 100) m.top = 99;
    return m;
}

TRectD PrintRect(const TPrintMargins& margins, double pageWidth, double pageHeight) {
    // The negated tests also refuse NaN sizes.
    if (!(pageWidth > 0) || !(pageHeight > 0)) return {};
    const double left = pageWidth * margins.left / 100.0;
    const double right = pageWidth * (100 - margins.right) / 100.0;
    const double top = pageHeight * margins.top / 100.0;
    const double bottom = pageHeight * (100 - margins.bottom) / 100.0;
    // Margins that meet or cross give a zero-size rectangle at the left margin's corner.
    if (!(right > left) || !(bottom > top)) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

TPrintMargins ProportionalMargins(double chartWidth, double chartHeight, double pageWidth,
                                  double pageHeight) {
    // Non-finite ratios, from extreme sizes, would make the aspect comparison meaningless, so they
    // get the default margins.
    if (!(chartWidth > 0) || !(chartHeight > 0) || !(pageWidth > 0) || !(pageHeight > 0) ||
        !std::isfinite(chartWidth / chartHeight) || !std::isfinite(pageWidth / pageHeight))
        return {};
    // With kProportionalMargin 10, room is 0.8 of each side.
    constexpr double room = (100 - 2 * kProportionalMargin) / 100.0;
    const double availWidth = pageWidth * room;
    const double availHeight = pageHeight * room;
    const double aspect = chartWidth / chartHeight;
    // Half the page left over across the other direction, in percent.
    auto centred = [](double used, double whole) {
        // Clamped to 10..49, so the two margins leave at least 2 percent.
        return std::clamp(static_cast<int>(std::lround(50.0 * (whole - used) / whole)),
                          kProportionalMargin, 49);
    };
    TPrintMargins m;
    // E.g. a 100×100 page and a 2:1 chart: 80/80 is not over 2, so it is width bound: left and
    // right 10, used height 40, top and bottom lround(50·60/100) = 30.
    if (availWidth / availHeight > aspect) {
        // Height bound: the full height, centred across.
        m.top = m.bottom = kProportionalMargin;
        m.left = m.right = centred(availHeight * aspect, pageWidth);
    } else {
        m.left = m.right = kProportionalMargin;
        m.top = m.bottom = centred(availWidth / aspect, pageHeight);
    }
    return m;
}

double PrintDetailScale(int resolution) {
    const int r = std::clamp(resolution, kMinPrintResolution, kMaxPrintResolution);
    // -50 gives 1.5 and -100 gives 2; values outside -100..0 are clamped first.
    return 1.0 - r / 100.0;
}

}  // namespace qx
