/*
 * Checks TSeriesPoints against a plain sorted vector of (time, value) pairs used as a reference
 * model. Random appends, late inserts, front trims and single deletions are applied to both, and
 * ExpectSame compares every stored point and the min/max answers of ValueRange over random index
 * ranges. Further tests cover the refusal of non-finite points, memory use after long front
 * deletion, and ForEachColumn, whose per-column summaries must cover every point exactly once and
 * agree with the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "chart/SeriesDecimation.h"
#include "chart/SeriesPoints.h"

namespace qx {
namespace {

using Plain = std::vector<std::pair<double, double>>;

// Half-open range [from, to), clamped to the list's size; when from >= to nothing is included, and
// the result stays as built by default, which ExpectSame compares through its valid flag.
TValueRange PlainRange(const Plain& plain, std::size_t from, std::size_t to) {
    TValueRange r;
    for (std::size_t i = from; i < to && i < plain.size(); ++i) r.Include(plain[i].second);
    return r;
}

void ExpectSame(const TSeriesPoints& points, const Plain& plain, std::mt19937& rng) {
    ASSERT_EQ(points.Count(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(points.X(i), plain[i].first) << i;
        ASSERT_EQ(points.Y(i), plain[i].second) << i;
    }
    // Ranges of every size, including those that run to the end or start
    // inside a trimmed block.
    for (int q = 0; q < 200 && !plain.empty(); ++q) {
        // The upper bound is size() itself, so a or b may be the end and a == b gives an empty
        // range.
        std::uniform_int_distribution<std::size_t> pick(0, plain.size());
        std::size_t a = pick(rng);
        // One query in four runs to the end of the points.
        std::size_t b = q % 4 == 0 ? plain.size() : pick(rng);
        if (a > b) std::swap(a, b);
        const TValueRange want = PlainRange(plain, a, b);
        const TValueRange got = points.ValueRange(a, b);
        ASSERT_EQ(got.valid, want.valid) << a << ".." << b;
        if (want.valid) {
            ASSERT_EQ(got.min, want.min) << a << ".." << b;
            ASSERT_EQ(got.max, want.max) << a << ".." << b;
        }
    }
}

// Appends with front trimming, late points inserted, single deletions: the
// stored points and every range answer match a plain sorted list.
TEST(SeriesPoints, MatchesPlainListUnderMixedEdits) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> value(-1000, 1000);
        TSeriesPoints points;
        Plain plain;
        double t = 0;
        for (int step = 0; step < 60000; ++step) {
            // Of every 1000 draws, 960 append, 15 insert a late point, 15 trim and 10 delete; an
            // empty list always appends, so the delete branch never sees an empty list.
            const int op = static_cast<int>(rng() % 1000);
            if (op < 960 || plain.empty()) {
                t += 1;
                const double v = value(rng);
                points.Add(t, v);
                plain.emplace_back(t, v);
            } else if (op < 975) {
                // A late point, possibly at the time of others: it goes
                // after the points of equal time.
                const double late = std::floor(t - static_cast<double>(rng() % 300));
                const double v = value(rng);
                const std::size_t at = points.Add(late, v);
                const auto it =
                    std::upper_bound(plain.begin(), plain.end(), late,
                                     [](double x, const auto& p) { return x < p.first; });
                ASSERT_EQ(at, static_cast<std::size_t>(it - plain.begin()));
                plain.insert(it, {late, v});
            } else if (op < 990) {
                const double before = t - 2000;
                // TrimBefore removes points with time strictly below before; lower_bound gives the
                // same count, so a point at exactly t - 2000 stays.
                const std::size_t n = points.TrimBefore(before);
                const auto it =
                    std::lower_bound(plain.begin(), plain.end(), before,
                                     [](const auto& p, double x) { return p.first < x; });
                ASSERT_EQ(n, static_cast<std::size_t>(it - plain.begin()));
                plain.erase(plain.begin(), it);
            } else {
                const std::size_t i = rng() % plain.size();
                points.Delete(i);
                plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(i));
            }
            // Also runs at step 0, checking the very first point.
            if (step % 5000 == 0) ExpectSame(points, plain, rng);
        }
        ExpectSame(points, plain, rng);
        const double mid = plain[plain.size() / 2].first;
        // No point has a time later than t, so the reference range runs from the first point at or
        // after mid to the end.
        const TValueRange inTime = points.ValueRangeInTime(mid, t);
        const TValueRange want =
            PlainRange(plain,
                       static_cast<std::size_t>(
                           std::lower_bound(plain.begin(), plain.end(), mid,
                                            [](const auto& p, double x) { return p.first < x; }) -
                           plain.begin()),
                       plain.size());
        EXPECT_EQ(inTime.min, want.min);
        EXPECT_EQ(inTime.max, want.max);
    }
}

TEST(SeriesPoints, RefusesPointsThatAreNotFinite) {
    TSeriesPoints points;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    points.Add(1, 5);
    for (const auto& [x, y] : {std::pair{nan, 1.0}, {1.0, nan}, {inf, 1.0}, {2.0, -inf}})
        EXPECT_EQ(points.Add(x, y), TSeriesPoints::npos);
    EXPECT_EQ(points.Count(), 1u);
    // At 0.5 the point goes before the one at 1, so a correct index of 0 shows the refused calls
    // left no trace in the ordering.
    EXPECT_EQ(points.Add(0.5, 7), 0u);  // ordering still sound
    EXPECT_EQ(points.ValueRange(0, 2).max, 7);
}

// A long-running series with a history span keeps close to 16 bytes a
// point: trimmed room is reused, not accumulated.
TEST(SeriesPoints, TrimmedHistoryKeepsMemoryCompact) {
    TSeriesPoints points;
    const std::size_t span = 100000;
    for (std::size_t i = 0; i < 10 * span; ++i) {
        points.Add(static_cast<double>(i), static_cast<double>(i % 977));
        // After the first span appends, each append is paired with one front deletion, so the
        // count stays at span through 900000 further appends.
        if (i >= span) points.DeleteFront(1);
    }
    ASSERT_EQ(points.Count(), span);
    // Sixteen bytes is two doubles a point; ten percent headroom is allowed for bookkeeping.
    EXPECT_LE(static_cast<double>(points.MemoryBytes()) / static_cast<double>(points.Count()),
              16 * 1.1);
    // Values are i % 977, and span covers every residue, so the maximum is 976.
    EXPECT_EQ(points.ValueRange(0, span).max, 976);
}

// Every point lands in exactly one column; each column's first, last,
// minimum and maximum are those of its points.
TEST(SeriesDecimation, ColumnsSummariseTheirPoints) {
    std::mt19937 rng(7);
    TSeriesPoints points;
    Plain plain;
    double t = 0;
    for (int i = 0; i < 50000; ++i) {
        // Dense runs and gaps of many columns.
        t += i % 5000 < 4000 ? 0.01 : 3.7;
        const double v = std::sin(i * 0.001) * 100 + static_cast<double>(rng() % 10);
        points.Add(t, v);
        plain.emplace_back(t, v);
    }
    points.DeleteFront(123);
    plain.erase(plain.begin(), plain.begin() + 123);
    // Built from the first time and 640 divided by the time span, so the first point maps to
    // column 0 and the last to about column 640.
    const TColumnMap map{plain.front().first, 640 / (plain.back().first - plain.front().first)};
    // Exact values, and rows of 7 units: the ends fall on the exact ends' rows.
    for (const double unit : {0.0, 7.0}) {
        // With unit 7, a value of 13.5 maps to row 1, so a reported minimum may be anything in
        // [13.5, 14); unit 0 demands exact values.
        auto row = [unit](double v) { return unit == 0 ? v : std::floor(v / unit); };
        std::size_t next = 0;
        std::int64_t lastColumn = -1;
        ForEachColumn(
            points, map, 0, points.Count(),
            [&](const TColumnSummary& c) {
                // Each summary must start right after the previous one ends, so together they
                // cover the points without gap or overlap.
                ASSERT_EQ(c.first, next);
                ASSERT_GT(c.column, lastColumn);
                lastColumn = c.column;
                TValueRange want;
                for (std::size_t i = c.first; i <= c.last; ++i) {
                    ASSERT_EQ(map.Column(plain[i].first), c.column);
                    want.Include(plain[i].second);
                }
                // The next point must lie in a later column, so each summary holds all of its
                // column's points.
                if (c.last + 1 < plain.size()) {
                    ASSERT_GT(map.Column(plain[c.last + 1].first), c.column);
                }
                ASSERT_EQ(row(c.values.min), row(want.min));
                ASSERT_EQ(row(c.values.max), row(want.max));
                // A summarised extreme may be rounded inward within its row, never beyond the
                // exact minimum or maximum.
                ASSERT_LE(want.min, c.values.min);
                ASSERT_GE(want.max, c.values.max);
                next = c.last + 1;
            },
            row);
        // All points were covered by the last summary.
        EXPECT_EQ(next, plain.size()) << unit;
    }
}

}  // namespace
}  // namespace qx
