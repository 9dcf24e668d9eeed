/*
 * Holds a series' points as parallel time and value arrays sorted by time, with a run of dropped
 * points at the front (head_) so trimming old points is just moving an index. A min/max summary
 * sits on top: level 0 has one entry per kBlock points and each higher level one entry per kFan
 * entries below, all counted from the arrays' start, dropped points included. Public indices count
 * from head_; the arrays and summary use absolute ones. Appends in time order widen the summary in
 * place, middle inserts and deletes rebuild it from the changed block on, and Compact drops whole
 * dead blocks and rebuilds the levels above.
 */
#include "chart/SeriesPoints.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <sys/mman.h>

namespace qx {

void* AllocatePointArray(std::size_t bytes) {
    // Requests of at least 4 MiB are rounded up to whole 2 MiB pages, as aligned_alloc needs: 5
    // MiB becomes 6 MiB. Smaller ones use malloc, with zero bytes asked as one so that null can
    // only mean failure.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    void* p = nullptr;
    if (bytes >= 2 * kHuge) {
        const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        p = std::aligned_alloc(kHuge, rounded);
        if (p) madvise(p, rounded, MADV_HUGEPAGE);  // a hint: failure changes nothing
    } else {
        p = std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

std::size_t TSeriesPoints::Add(double x, double y) {
    // Non-finite points are refused with npos and nothing changes.
    if (!std::isfinite(x) || !std::isfinite(y)) return npos;
    // The fast path covers an empty series and any time not older than the newest (equal times go
    // last), updating the summary in place.
    if (times_.size() == head_ || x >= times_.back()) {
        MakeRoomForOne();
        times_.push_back(x);
        values_.push_back(y);
        SummaryAppend(times_.size() - 1, y);
        return Count() - 1;
    }
    // Older than the newest: after the points of equal time, so points of
    // one time keep their arrival order.
    const std::size_t i = UpperBound(x);
    MakeRoomForOne();
    // Computed after MakeRoomForOne because its Compact can lower head_.
    const std::size_t abs = head_ + i;
    times_.insert(times_.begin() + static_cast<std::ptrdiff_t>(abs), x);
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(abs), y);
    RebuildSummaryFrom(abs);
    return i;
}

void TSeriesPoints::Delete(std::size_t i) {
    if (i >= Count()) return;
    // Dropping the first point only moves head_, with no summary rebuild.
    if (i == 0) {
        DeleteFront(1);
        return;
    }
    const std::size_t abs = head_ + i;
    times_.erase(times_.begin() + static_cast<std::ptrdiff_t>(abs));
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(abs));
    RebuildSummaryFrom(abs);
}

void TSeriesPoints::DeleteFront(std::size_t n) {
    // Clearing also drops the dead head and the whole summary.
    if (n >= Count()) {
        Clear();
        return;
    }
    // The summary keeps covering the dropped points: queries read the
    // partial block at the head point by point.
    head_ += n;
}

std::size_t TSeriesPoints::TrimBefore(double x) {
    // Usually few points leave: search from the front outwards.
    const double* t = times_.data() + head_;
    const std::size_t count = Count();
    std::size_t lo = 0;
    std::size_t hi = 1;
    // Gallops: hi doubles while t[hi - 1] is still older, then lower_bound searches [lo, hi). With
    // times 1 to 10 and x = 3.5, hi runs 1, 2, 4 and the search returns 3, so times 1, 2 and 3 go.
    while (hi <= count && t[hi - 1] < x) {
        lo = hi;
        hi *= 2;
    }
    const std::size_t n =
        static_cast<std::size_t>(std::lower_bound(t + lo, t + std::min(hi, count), x) - t);
    DeleteFront(n);
    return n;
}

void TSeriesPoints::Clear() {
    times_.clear();
    values_.clear();
    levels_.clear();
    head_ = 0;
}

void TSeriesPoints::Reserve(std::size_t n) {
    if (times_.size() - head_ + n <= times_.capacity()) return;
    // Compacting first drops whole dead blocks instead of copying them into the larger arrays.
    Compact();
    times_.reserve(times_.size() + n);
    values_.reserve(times_.size() + n);
}

// Index counted from head_ of the first point not older than x, or Count() when none is;
// UpperBound gives the first one newer than x.
std::size_t TSeriesPoints::LowerBound(double x) const {
    return static_cast<std::size_t>(
               std::lower_bound(times_.begin() + static_cast<std::ptrdiff_t>(head_), times_.end(),
                                x) -
               times_.begin()) -
           head_;
}

std::size_t TSeriesPoints::UpperBound(double x) const {
    return static_cast<std::size_t>(
               std::upper_bound(times_.begin() + static_cast<std::ptrdiff_t>(head_), times_.end(),
                                x) -
               times_.begin()) -
           head_;
}

TValueRange TSeriesPoints::ValueRange(std::size_t from, std::size_t to) const {
    return StepRange(from, to, {}, [](double v) { return v; });
}

TValueRange TSeriesPoints::ValueRangeInTime(double x0, double x1) const {
    // Both ends are inclusive; a reversed or NaN bound gives an empty, invalid range.
    if (!(x0 <= x1)) return {};
    return ValueRange(LowerBound(x0), UpperBound(x1));
}

std::size_t TSeriesPoints::MemoryBytes() const {
    // Counts reserved room, dead head points and spare capacity, not just live points.
    std::size_t bytes = (times_.capacity() + values_.capacity()) * sizeof(double);
    for (const auto& level : levels_) bytes += level.capacity() * sizeof(TBlock);
    return bytes;
}

// Takes absolute indices and merges [absFrom, absTo) into r; an invalid r is seeded from the first
// value, an empty span leaves r as it was.
void TSeriesPoints::ScanRange(std::size_t absFrom, std::size_t absTo, TValueRange& r) const {
    if (absFrom >= absTo) return;
    const double* v = values_.data();
    // Four independent running minima and maxima: no chain of dependent
    // comparisons through the whole run.
    double lo[4];
    double hi[4];
    for (int k = 0; k < 4; ++k) lo[k] = hi[k] = r.valid ? r.min : v[absFrom];
    if (r.valid) {
        for (int k = 0; k < 4; ++k) hi[k] = r.max;
    }
    std::size_t i = absFrom;
    for (; i + 4 <= absTo; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double x = v[i + static_cast<std::size_t>(k)];
            lo[k] = x < lo[k] ? x : lo[k];
            hi[k] = x > hi[k] ? x : hi[k];
        }
    }
    // Fewer than four values are left; lane 0 takes them.
    for (; i < absTo; ++i) {
        lo[0] = v[i] < lo[0] ? v[i] : lo[0];
        hi[0] = v[i] > hi[0] ? v[i] : hi[0];
    }
    r = {std::min({lo[0], lo[1], lo[2], lo[3]}), std::max({hi[0], hi[1], hi[2], hi[3]}), true};
}

void TSeriesPoints::QueryLevel(std::size_t level, std::size_t from, std::size_t to,
                               TValueRange& r) const {
    const std::vector<TBlock>& entries = levels_[level];
    auto take = [&](std::size_t f, std::size_t t) {
        if (f >= t) return;
        // Running bounds in registers: no validity test per entry.
        double lo = r.valid ? r.min : entries[f].min;
        double hi = r.valid ? r.max : entries[f].max;
        for (std::size_t j = f; j < t; ++j) {
            lo = entries[j].min < lo ? entries[j].min : lo;
            hi = entries[j].max > hi ? entries[j].max : hi;
        }
        r = {lo, hi, true};
    };
    if (from >= to) return;
    // At the top level, or for a span too short to hold a whole group, the entries are read one by
    // one.
    if (level + 1 == levels_.size() || to - from < 2 * kFan) {
        take(from, to);
        return;
    }
    // The partial groups at both ends are read here and the whole groups between them from the
    // level above: were kFan 8, from 5 and to 30 read entries 5 to 8 and 24 to 30 here and groups
    // 1 to 3 above.
    const std::size_t firstGroup = (from + kFan - 1) / kFan;
    // A span reaching this level's end takes the level above to its end, since its last entry
    // covers exactly the trailing partial group.
    const std::size_t endGroup = to == entries.size() ? levels_[level + 1].size() : to / kFan;
    take(from, firstGroup * kFan);
    if (endGroup * kFan < to) take(endGroup * kFan, to);
    QueryLevel(level + 1, firstGroup, endGroup, r);
}

void TSeriesPoints::SummaryAppend(std::size_t abs, double y) {
    if (levels_.empty()) levels_.emplace_back();
    unsigned shift = kBlockShift;
    for (std::vector<TBlock>& entries : levels_) {
        // The point's entry on each level is its absolute index shifted by kBlockShift plus
        // kFanShift per level; an index equal to the level's size starts a new entry.
        const std::size_t j = abs >> shift;
        if (j == entries.size()) {
            entries.push_back({y, y});
        } else {
            TBlock& e = entries[j];
            e.min = std::min(e.min, y);
            e.max = std::max(e.max, y);
        }
        shift += kFanShift;
    }
    // A new top level once the top has two entries.
    if (levels_.back().size() > 1) RebuildUpperLevels(levels_.size(), 0);
}

void TSeriesPoints::RebuildSummaryFrom(std::size_t abs) {
    if (times_.empty()) {
        levels_.clear();
        return;
    }
    if (levels_.empty()) levels_.emplace_back();
    std::vector<TBlock>& blocks = levels_[0];
    // Blocks before the changed one stay valid; starting past the old end covers a rebuild after
    // the summary was shorter than the points.
    const std::size_t firstBlock = std::min(abs / kBlock, blocks.size());
    const std::size_t blockCount = (times_.size() + kBlock - 1) / kBlock;
    blocks.resize(blockCount);
    for (std::size_t j = firstBlock; j < blockCount; ++j) {
        const std::size_t a = j * kBlock;
        const std::size_t b = std::min(a + kBlock, times_.size());
        double lo = values_[a];
        double hi = values_[a];
        for (std::size_t i = a + 1; i < b; ++i) {
            lo = std::min(lo, values_[i]);
            hi = std::max(hi, values_[i]);
        }
        blocks[j] = {lo, hi};
    }
    // The group holding the first rebuilt block is the first entry above that can have changed.
    RebuildUpperLevels(1, firstBlock / kFan);
}

void TSeriesPoints::RebuildUpperLevels(std::size_t level, std::size_t fromEntry) {
    // Builds each level from fromEntry on while the level below has more than one entry, starting
    // a new level from zero; fromEntry is divided by kFan on the way up.
    for (; level - 1 < levels_.size() && levels_[level - 1].size() > 1; ++level) {
        if (level == levels_.size()) {
            levels_.emplace_back();
            fromEntry = 0;
        }
        const std::vector<TBlock>& below = levels_[level - 1];
        std::vector<TBlock>& entries = levels_[level];
        const std::size_t count = (below.size() + kFan - 1) / kFan;
        fromEntry = std::min(fromEntry, entries.size());
        entries.resize(count);
        for (std::size_t j = fromEntry; j < count; ++j) {
            const std::size_t a = j * kFan;
            const std::size_t b = std::min(a + kFan, below.size());
            TBlock e = below[a];
            for (std::size_t i = a + 1; i < b; ++i) {
                e.min = std::min(e.min, below[i].min);
                e.max = std::max(e.max, below[i].max);
            }
            entries[j] = e;
        }
        fromEntry /= kFan;
    }
    // Levels above a single entry are not needed.
    std::size_t keep = 1;
    while (keep < levels_.size() && levels_[keep - 1].size() > 1) ++keep;
    levels_.resize(std::min(levels_.size(), keep));
}

void TSeriesPoints::MakeRoomForOne() {
    if (times_.size() < times_.capacity()) return;
    const std::size_t live = Count();
    // A sixteenth of dead points at the head: reuse their room. Otherwise
    // grow by half.
    if (head_ >= kBlock && head_ >= live / 16) {
        Compact();
        if (times_.size() < times_.capacity()) return;
    }
    // Grows by half, at least kBlock: a full array of 1000 points gets room for 1500.
    const std::size_t capacity = std::max<std::size_t>(kBlock, times_.size() + times_.size() / 2);
    times_.reserve(capacity);
    values_.reserve(capacity);
}

void TSeriesPoints::Compact() {
    // Whole blocks only, so the summary's blocks keep their points.
    const std::size_t shift = head_ / kBlock * kBlock;
    if (shift == 0) return;
    const std::size_t live = times_.size() - shift;
    // More room than a sixteenth spare: give it back.
    if (times_.capacity() > live + live / 16 + 2 * kBlock) {
        const std::size_t capacity = live + live / 16 + kBlock;
        TArray t;
        TArray v;
        t.reserve(capacity);
        v.reserve(capacity);
        t.assign(times_.begin() + static_cast<std::ptrdiff_t>(shift), times_.end());
        v.assign(values_.begin() + static_cast<std::ptrdiff_t>(shift), values_.end());
        times_.swap(t);
        values_.swap(v);
    } else {
        times_.erase(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(shift));
        values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(shift));
    }
    head_ -= shift;
    if (!levels_.empty()) {
        std::vector<TBlock>& blocks = levels_[0];
        // Only whole blocks were dropped, but not always whole groups, so every level above is
        // rebuilt from scratch.
        blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(shift / kBlock));
        // Room for the blocks of the points' room, no more.
        const std::size_t needed = times_.capacity() / kBlock + 2;
        if (blocks.capacity() > needed + needed / 4) {
            std::vector<TBlock> fitted;
            fitted.reserve(needed);
            fitted.assign(blocks.begin(), blocks.end());
            blocks.swap(fitted);
        } else {
            blocks.reserve(needed);
        }
        levels_.resize(1);
        RebuildUpperLevels(1, 0);
    }
}

}  // namespace qx
