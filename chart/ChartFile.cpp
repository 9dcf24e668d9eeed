/*
 * Turns a chart into a self-checking byte image and builds a new chart back from one.
 * WriteChartFile first fills a TWriter with the payload: palette, legend and background, margin,
 * separators, the four built-in axes and then the custom ones, and then each series with its
 * points. It then puts a 24-byte header in front, made of magic, format version, payload length
 * and the CRC-32 of the payload. ReadChartFile checks that header step by step before ReadPayload
 * walks the payload with a TReader, which throws TDamaged on the first short or invalid field.
 * Every number is little-endian, and the reader takes fields in exactly the writer's order, so a
 * new field must be added at the same place on both sides.
 */
#include "chart/ChartFile.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "chart/Chart.h"

namespace qx {

// The series' place in the palette is private to the chart; the file keeps
// it so a reopened chart colours its next series as the original would.
struct TChartFileCodec {
    static std::size_t PaletteIndex(const TChartSeries& s) { return s.paletteIndex_; }
    static void SetPaletteIndex(TChartSeries& s, std::size_t i) { s.paletteIndex_ = i; }
};

namespace {

constexpr std::array<char, 8> kMagic = {'Q', 'X', 'C', 'H', 'A', 'R', 'T', '\x1A'};
// Layout: 8 bytes of magic, the version at offset 8, a 64-bit payload length at offset 12 and the
// checksum at offset 20, 24 bytes in all.
constexpr std::size_t kHeaderSize = 24;  // magic, version, length, checksum
// These caps are checked before anything is allocated, so a corrupt count fails as damage instead
// of reserving huge memory.
constexpr std::uint32_t kMaxPalette = 4096;
constexpr std::uint32_t kMaxText = 1u << 20;
constexpr std::uint32_t kMaxAxes = 1u << 20;
// A marker byte above None's value is refused as damaged when read.
constexpr std::uint8_t kLastMarker = static_cast<std::uint8_t>(TMarkerStyle::None);
// Written and read in this order; the reader requires the first four axis records to carry exactly
// these ids, one per position.
const TAxisId kBuiltInAxes[] = {kLeftAxis, kBottomAxis, kRightAxis, kTopAxis};

// --- writing, little-endian

class TWriter {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U32(std::uint32_t v) {
        // Least significant byte first, e.g. 0x11223344 is stored as 44 33 22 11.
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Stores the raw IEEE-754 bit pattern, so a value reads back bit for bit.
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void Text(const std::string& s) {
        // A 32-bit length prefix, then the bytes with no terminator.
        U32(static_cast<std::uint32_t>(s.size()));
        out_ += s;
    }
    std::string& Bytes() { return out_; }

private:
    std::string out_;
};

// The field order here must match ReadAxis exactly.
void WriteAxis(TWriter& w, const TChartAxis& a) {
    w.I32(a.Id());
    w.Bool(a.Visible());
    w.Bool(a.Automatic());
    w.F64(a.Minimum());
    w.F64(a.Maximum());
    w.F64(a.StartPosition());
    w.F64(a.EndPosition());
    w.F64(a.PositionPercent());
    w.U32(a.TickColor().argb);
    w.U32(a.LineColor().argb);
    w.U32(a.LabelColor().argb);
    w.F64(a.Increment());
    w.Text(a.ValueFormat());
    w.Bool(a.DateTime());
    w.Text(a.DateTimeFormat());
    w.Bool(a.MultiLineLabels());
    w.I32(a.LabelAngle());
}

// --- reading: every read checks the bytes left; the first failure sticks

struct TDamaged {
    const char* what;
};

// Each read first checks the bytes left through Need and throws TDamaged naming the field. The
// position only advances after a successful check, and the exception carries the failure out.
class TReader {
public:
    explicit TReader(std::string_view bytes) : in_(bytes) {}

    std::size_t Left() const { return in_.size() - pos_; }
    std::uint8_t U8(const char* what) {
        Need(1, what);
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    bool Bool(const char* what) {
        const std::uint8_t v = U8(what);
        // Only 0 and 1 are accepted, so a stray byte is caught early instead of being read as
        // true.
        if (v > 1) throw TDamaged{what};
        return v == 1;
    }
    std::uint32_t U32(const char* what) {
        Need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in_[pos_++])) << (8 * i);
        return v;
    }
    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
    std::uint64_t U64(const char* what) {
        Need(8, what);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[pos_++])) << (8 * i);
        return v;
    }
    double F64(const char* what) { return std::bit_cast<double>(U64(what)); }
    // Rejects NaN and infinities, so every range, position and point value in a loaded chart is a
    // finite number.
    double Finite(const char* what) {
        const double v = F64(what);
        if (!std::isfinite(v)) throw TDamaged{what};
        return v;
    }
    std::string Text(const char* what) {
        const std::uint32_t n = U32(what);
        // The length is capped before Need, so a claimed length over 1 MiB fails at once even when
        // that many bytes would follow.
        if (n > kMaxText) throw TDamaged{what};
        Need(n, what);
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }

private:
    void Need(std::size_t n, const char* what) const {
        if (Left() < n) throw TDamaged{what};
    }

    std::string_view in_;
    std::size_t pos_ = 0;
};

// A whole axis is parsed into this record before any chart setter runs, so a damaged field never
// reaches a partly set axis.
struct TAxisRecord {
    TAxisId id = 0;
    bool visible = true;
    bool automatic = true;
    double min = 0;
    double max = 1;
    double start = 0;
    double end = 100;
    double offset = 0;
    TChartColor tick;
    TChartColor line;
    TChartColor label;
    double increment = 0;
    std::string valueFormat;
    bool dateTime = false;
    std::string dateTimeFormat;
    bool multiLine = false;
    int angle = 0;
};

TAxisRecord ReadAxis(TReader& r) {
    TAxisRecord a;
    a.id = r.I32("axis id");
    a.visible = r.Bool("axis visibility");
    a.automatic = r.Bool("axis automatic flag");
    a.min = r.Finite("axis minimum");
    a.max = r.Finite("axis maximum");
    // The range must be strictly increasing, e.g. min 5 with max 5 is refused.
    if (!(a.min < a.max)) throw TDamaged{"axis range"};
    a.start = r.Finite("axis start");
    a.end = r.Finite("axis end");
    a.offset = r.Finite("axis position");
    a.tick = {r.U32("axis colour")};
    a.line = {r.U32("axis colour")};
    a.label = {r.U32("axis colour")};
    a.increment = r.Finite("axis increment");
    a.valueFormat = r.Text("axis value format");
    a.dateTime = r.Bool("axis kind");
    a.dateTimeFormat = r.Text("axis date-time format");
    a.multiLine = r.Bool("axis label lines");
    a.angle = r.I32("axis label angle");
    // Only horizontal (0) or vertical (90) label angles are accepted.
    if (a.angle != 0 && a.angle != 90) throw TDamaged{"axis label angle"};
    return a;
}

void ApplyAxis(TChartAxis& axis, const TAxisRecord& a) {
    axis.SetIncrement(a.increment);
    axis.SetDateTime(a.dateTime);
    axis.SetMinMax(a.min, a.max);
    axis.SetAutomatic(a.automatic);
    axis.SetVisible(a.visible);
    axis.SetStartPosition(a.start);
    axis.SetEndPosition(a.end);
    axis.SetPositionPercent(a.offset);
    axis.SetTickColor(a.tick);
    axis.SetLineColor(a.line);
    axis.SetLabelColor(a.label);
    axis.SetValueFormat(a.valueFormat);
    axis.SetDateTimeFormat(a.dateTimeFormat);
    axis.SetMultiLineLabels(a.multiLine);
    axis.SetLabelAngle(a.angle);
}

// There is no bounds check here; ReadChartFile calls it only after making sure the input holds at
// least kHeaderSize bytes.
std::uint32_t HeaderU32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// Builds a fresh chart; if a throw ends the read, the unique_ptr frees the partly built chart and
// the caller gets none.
std::unique_ptr<TChart> ReadPayload(std::string_view payload) {
    TReader r(payload);
    auto chart = std::make_unique<TChart>();

    const std::uint32_t paletteSize = r.U32("palette");
    // Each entry takes 4 bytes, so with 10 bytes left at most 2 entries can be real and a larger
    // count is damage.
    if (paletteSize > kMaxPalette || paletteSize > r.Left() / 4) throw TDamaged{"palette"};
    std::vector<TChartColor> palette(paletteSize);
    for (auto& c : palette) c = {r.U32("palette")};
    chart->SetPalette(std::move(palette));
    chart->SetLegendVisible(r.Bool("legend visibility"));
    chart->SetLegendColor({r.U32("legend colour")});
    chart->SetBackColor({r.U32("background colour")});
    chart->SetMarginLeft(r.Finite("margin"));
    // Read in the writer's order: decimal, thousand, date and time separator.
    char separators[4];
    for (char& c : separators) c = static_cast<char>(r.U8("separators"));
    chart->SetSeparators(separators[0], separators[1], separators[2], separators[3]);

    // The built-in axes in their order, then the custom ones; a custom
    // axis gets a new id, and the series follow the file's ids to it.
    const std::uint32_t axisCount = r.U32("axis count");
    // The four built-in axes are always present, so fewer than four records means damage.
    if (axisCount < 4 || axisCount > kMaxAxes) throw TDamaged{"axis count"};
    // Maps each axis id in the file to the id it has in the new chart; built-in ids map to
    // themselves.
    std::map<TAxisId, TAxisId> ids;
    for (std::uint32_t i = 0; i < axisCount; ++i) {
        const TAxisRecord a = ReadAxis(r);
        TAxisId id;
        if (i < 4) {
            if (a.id != kBuiltInAxes[i]) throw TDamaged{"axis id"};
            id = a.id;
        } else {
            // Since the built-in ids are already in the map, a custom axis that reuses a built-in
            // id or another custom id is refused, as is a negative one.
            if (a.id < 0 || ids.count(a.id)) throw TDamaged{"axis id"};
            id = chart->AddCustomAxis();
        }
        ids[a.id] = id;
        ApplyAxis(*chart->Axis(id), a);
    }

    const std::uint32_t seriesCount = r.U32("series count");
    // Each series takes at least its fixed fields.
    if (seriesCount > r.Left() / 23) throw TDamaged{"series count"};
    for (std::uint32_t i = 0; i < seriesCount; ++i) {
        TChartSeries& s = chart->AddSeries(r.Text("series title"));
        s.SetColor({r.U32("series colour")});
        const std::uint32_t paletteIndex = r.U32("series palette entry");
        s.SetActive(r.Bool("series visibility"));
        const std::uint8_t marker = r.U8("series marker");
        if (marker > kLastMarker) throw TDamaged{"series marker"};
        s.SetMarkerStyle(static_cast<TMarkerStyle>(marker));
        s.SetMarkerVisible(r.Bool("series marker visibility"));
        const auto axis = ids.find(r.I32("series axis"));
        // The stored id is looked up through the map, so a series follows its custom axis to that
        // axis's new id; horizontal axes cannot be a series' value axis.
        if (axis == ids.end() || axis->second == kBottomAxis || axis->second == kTopAxis)
            throw TDamaged{"series axis"};
        s.SetVerticalAxis(axis->second);
        TChartFileCodec::SetPaletteIndex(s, paletteIndex);

        const std::uint64_t n = r.U64("point count");
        // Each point takes 16 bytes (x and y), so this is checked before the two vectors are
        // allocated.
        if (n > r.Left() / 16) throw TDamaged{"point count"};
        const auto count = static_cast<std::size_t>(n);
        std::vector<double> x(count);
        std::vector<double> y(count);
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = r.Finite("point time");
            // Times must not decrease; equal neighbouring times are allowed.
            if (k > 0 && x[k] < x[k - 1]) throw TDamaged{"point order"};
        }
        for (std::size_t k = 0; k < count; ++k) y[k] = r.Finite("point value");
        s.Reserve(count);
        for (std::size_t k = 0; k < count; ++k) s.AddXY(x[k], y[k]);
    }
    if (r.Left() != 0) throw TDamaged{"bytes after the chart"};
    return chart;
}

}  // namespace

// Reflected CRC-32 with polynomial 0xEDB88320 and all-ones start and final XOR, as used by zlib;
// "123456789" gives 0xCBF43926. The table is built once, on the first call.
std::uint32_t Crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string WriteChartFile(const TChart& chart) {
    TWriter w;
    w.U32(static_cast<std::uint32_t>(chart.Palette().size()));
    for (const TChartColor c : chart.Palette()) w.U32(c.argb);
    w.Bool(chart.LegendVisible());
    w.U32(chart.LegendColor().argb);
    w.U32(chart.BackColor().argb);
    w.F64(chart.MarginLeft());
    for (const char c : {chart.DecimalSeparator(), chart.ThousandSeparator(), chart.DateSeparator(),
                         chart.TimeSeparator()})
        w.U8(static_cast<std::uint8_t>(c));

    // The count includes the four built-in axes, matching the reader's minimum of four.
    w.U32(static_cast<std::uint32_t>(4 + chart.CustomAxisCount()));
    for (const TAxisId id : kBuiltInAxes) WriteAxis(w, *chart.Axis(id));
    for (int i = 0; i < chart.CustomAxisCount(); ++i)
        WriteAxis(w, *chart.Axis(chart.CustomAxisId(i)));

    w.U32(static_cast<std::uint32_t>(chart.SeriesCount()));
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TChartSeries& s = chart.Series(i);
        w.Text(s.Title());
        w.U32(s.Color().argb);
        // The palette index is stored in 32 bits.
        w.U32(static_cast<std::uint32_t>(TChartFileCodec::PaletteIndex(s)));
        w.Bool(s.Active());
        w.U8(static_cast<std::uint8_t>(s.MarkerStyle()));
        w.Bool(s.MarkerVisible());
        w.I32(s.VerticalAxis());
        const std::size_t n = s.Count();
        w.U64(n);
        // All x values come first, then all y values, which lets the reader check the time order
        // before it reads any value.
        for (std::size_t k = 0; k < n; ++k) w.F64(s.X(k));
        for (std::size_t k = 0; k < n; ++k) w.F64(s.Y(k));
    }

    const std::string& payload = w.Bytes();
    TWriter file;
    file.Bytes().append(kMagic.data(), kMagic.size());
    file.U32(kChartFileVersion);
    file.U64(payload.size());
    file.U32(Crc32(payload));
    file.Bytes() += payload;
    return std::move(file.Bytes());
}

TChartFileResult ReadChartFile(std::string_view bytes) {
    TChartFileResult result;
    // The magic is checked before the size, so any input that does not start with it is reported
    // as not a chart file.
    if (bytes.size() < kMagic.size() ||
        std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        result.error = "it is not a chart file";
        return result;
    }
    if (bytes.size() < kHeaderSize) {
        result.error = "it is damaged (incomplete)";
        return result;
    }
    const std::uint32_t version = HeaderU32(bytes, 8);
    // Version 0 and any version newer than kChartFileVersion are refused with the version number
    // in the message.
    if (version == 0 || version > kChartFileVersion) {
        result.error = "it was written in chart file format " + std::to_string(version) +
                       ", which this program does not know";
        return result;
    }
    const std::uint64_t length =
        HeaderU32(bytes, 12) | (static_cast<std::uint64_t>(HeaderU32(bytes, 16)) << 32);
    const std::size_t available = bytes.size() - kHeaderSize;
    // The length must match the bytes present exactly: a larger claim means the file was cut
    // short, and a smaller one means extra bytes follow.
    if (length != available) {
        result.error = length > available ? "it is damaged (incomplete)"
                                          : "it is damaged (bytes after the chart)";
        return result;
    }
    const std::string_view payload = bytes.substr(kHeaderSize);
    // The checksum covers only the payload, not the header.
    if (Crc32(payload) != HeaderU32(bytes, 20)) {
        result.error = "it is damaged (checksum mismatch)";
        return result;
    }
    // On either error result.chart stays empty and only the error text is set.
    try {
        result.chart = ReadPayload(payload);
    } catch (const TDamaged& d) {
        result.error = std::string("it is damaged (") + d.what + ")";
    } catch (const std::bad_alloc&) {
        result.error = "it is too large to open";
    }
    return result;
}

}  // namespace qx
