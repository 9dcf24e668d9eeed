/*
 * Tests the print layout helpers, whose margins are percents of the page in the order left, top,
 * right, bottom. The cases cover whether a margin leaves some of the page, how the chart clamps
 * stored margins and resolution, the rectangle left after the margins, and margins that keep a
 * chart's aspect on a page.
 */
#include <gtest/gtest.h>

#include <limits>

#include "chart/Chart.h"
#include "chart/ChartPrint.h"

namespace qx {
namespace {

TEST(ChartPrint, MarginFitsLeavesSomeOfThePage) {
    // With left 10, top 50, right 20 and bottom 40, a side fits when it is not negative and it and
    // its opposite side sum to under 100. Top 55 with bottom 40 gives 95 and fits; top 60 gives
    // 100 and does not.
    const TPrintMargins m{10, 50, 20, 40};
    struct Case {
        TMarginSide side;
        int value;
        bool fits;
    } cases[] = {
        {TMarginSide::Top, 55, true},    {TMarginSide::Top, 60, false},
        {TMarginSide::Bottom, 49, true}, {TMarginSide::Bottom, 50, false},
        {TMarginSide::Left, 79, true},   {TMarginSide::Left, 80, false},
        {TMarginSide::Right, -5, false}, {TMarginSide::Right, 0, true},
        {TMarginSide::Left, 101, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarginFits(m, c.side, c.value), c.fits)
            << static_cast<int>(c.side) << " " << c.value;
}

TEST(ChartPrint, ChartKeepsSanitisedMarginsAndResolution) {
    TChart chart;
    chart.Changed();
    EXPECT_EQ(chart.PrintMargins(), TPrintMargins{});
    chart.SetPrintMargins({-5, 70, 120, 40});
    // Left -5 becomes 0 and right 120 becomes 99. Bottom 40 drops to 29 so that top and bottom sum
    // to 99, which leaves a percent of the page.
    EXPECT_EQ(chart.PrintMargins(), (TPrintMargins{0, 70, 99, 29}));
    chart.SetPrintResolution(-250);
    EXPECT_EQ(chart.PrintResolution(), -100);
    chart.SetPrintResolution(7);
    EXPECT_EQ(chart.PrintResolution(), 0);
    EXPECT_DOUBLE_EQ(PrintDetailScale(0), 1.0);
    EXPECT_DOUBLE_EQ(PrintDetailScale(-100), 2.0);
}

TEST(ChartPrint, PrintRectIsThePageLessItsMargins) {
    // Left 10% of 200 is 20 and right 30% is 60, leaving a width of 120. Top 20% and bottom 40% of
    // 100 leave a height of 40.
    const TRectD r = PrintRect({10, 20, 30, 40}, 200, 100);
    EXPECT_DOUBLE_EQ(r.left, 20);
    EXPECT_DOUBLE_EQ(r.top, 20);
    EXPECT_DOUBLE_EQ(r.width, 120);
    EXPECT_DOUBLE_EQ(r.height, 40);
    EXPECT_DOUBLE_EQ(PrintRect({}, 0, 100).width, 0);
    // Margins that sum past 100 percent give a zero width instead of a negative one.
    EXPECT_DOUBLE_EQ(PrintRect({60, 0, 60, 0}, 100, 100).width, 0);
}

TEST(ChartPrint, ProportionalMarginsKeepTheChartsAspect) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cw, ch, pw, ph;
    } cases[] = {
        {800, 400, 595, 842},  // wide chart on a portrait page: width bound
        {800, 400, 842, 595},  // on a landscape page: still width bound
        {300, 900, 842, 595},  // tall chart on a landscape page: height bound
        {500, 500, 500, 500},  // same aspect: the base margin all round
    };
    for (const Case& c : cases) {
        const TPrintMargins m = ProportionalMargins(c.cw, c.ch, c.pw, c.ph);
        EXPECT_EQ(m.left, m.right);
        EXPECT_EQ(m.top, m.bottom);
        // One pair of margins stays at the base margin. The other pair grows to pad the page in
        // the direction the chart does not fill.
        EXPECT_TRUE(m.left == kProportionalMargin || m.top == kProportionalMargin);
        const TRectD r = PrintRect(m, c.pw, c.ph);
        // Whole percents: the aspect holds to within a few percent.
        EXPECT_NEAR((r.width / r.height) / (c.cw / c.ch), 1.0, 0.06) << c.cw << "x" << c.ch;
    }
    // A zero, NaN or negative dimension gives the default margins.
    EXPECT_EQ(ProportionalMargins(0, 400, 595, 842), TPrintMargins{});
    EXPECT_EQ(ProportionalMargins(800, nan, 595, 842), TPrintMargins{});
    EXPECT_EQ(ProportionalMargins(800, 400, 595, -1), TPrintMargins{});
}

}  // namespace
}  // namespace qx
