// The printed page of a chart: margins in percent of the page, margins
// that keep the chart's proportions, and the print detail. Plain C++; the
// renderer draws the chart into the rectangle these give.
#pragma once

#include "chart/ChartTypes.h"

namespace qx {

// Margins of the printed chart in whole percent of the page's width (left,
// right) and height (top, bottom).
struct TPrintMargins {
    int left = 15;
    int top = 15;
    int right = 15;
    int bottom = 15;
    friend constexpr bool operator==(const TPrintMargins&, const TPrintMargins&) = default;
};

enum class TMarginSide { Left, Top, Right, Bottom };

// The margin across the page from side.
TMarginSide OppositeSide(TMarginSide side);
int MarginOf(const TPrintMargins& margins, TMarginSide side);
void SetMarginOf(TPrintMargins& margins, TMarginSide side, int percent);

// True when percent may become the margin of side: 0..100, and together
// with the opposite margin under 100, so some of the page is left.
bool MarginFits(const TPrintMargins& margins, TMarginSide side, int percent);

// Each margin clamped to 0..100; where two opposite margins leave nothing
// of the page, the second is cut back so one percent remains.
TPrintMargins SanitizedMargins(TPrintMargins margins);

// The chart's rectangle on a page of the given size (any units); empty
// when the margins leave nothing.
TRectD PrintRect(const TPrintMargins& margins, double pageWidth, double pageHeight);

// Margins that put a chart of the shown size (any units, its aspect is
// what counts) on the page as large as fits inside kProportionalMargin
// percent on every side, centred. The default margins when a size is not
// positive.
inline constexpr int kProportionalMargin = 10;
TPrintMargins ProportionalMargins(double chartWidth, double chartHeight, double pageWidth,
                                  double pageHeight);

// The print resolution runs from -100 (more detail) to 0 (normal).
inline constexpr int kMinPrintResolution = -100;
inline constexpr int kMaxPrintResolution = 0;
// How many times larger than its printed size the chart is laid out: 1 at
// normal detail, 2 at the most, so labels and lines take less of the page
// and more ticks and columns fit.
double PrintDetailScale(int resolution);

// Layout units of the printed chart per inch of paper at normal detail:
// a printed chart looks like the chart on a screen of this density.
inline constexpr double kPrintUnitsPerInch = 96;

}  // namespace qx
