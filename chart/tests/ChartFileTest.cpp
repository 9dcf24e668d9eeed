/*
 * Checks the chart file format from both ends: a chart filled with every stored setting is
 * written, read back and compared field by field, and damaged, cut or foreign byte strings must be
 * refused with a fixed reason and no chart. Seal rebuilds a file around an edited payload with a
 * matching header, so edits reach the reader's field checks instead of stopping at the checksum.
 * Payload strips that header off again. The damage cases find fields by their distance from the
 * first series' title, so they depend on the payload's field order and widths.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "chart/Chart.h"
#include "chart/ChartFile.h"

namespace qx {
namespace {

// A chart that uses every setting the file holds, with a removed custom
// axis (so ids are not dense) and a point inserted out of order.
void FillChart(TChart& chart) {
    chart.SetLegendColor(TChartColor::Rgb(250, 240, 200));
    chart.SetBackColor(TChartColor::Rgb(10, 20, 30));
    chart.SetMarginLeft(6);
    chart.SetSeparators(',', '.', '-', '.');
    chart.SetLegendVisible(false);
    chart.BottomAxis().SetAutomatic(false);
    chart.BottomAxis().SetMinMax(45000.25, 45000.5);
    chart.BottomAxis().SetDateTimeFormat("mm/dd/yyyy hh:nn:ss");
    chart.BottomAxis().SetLabelAngle(90);
    chart.LeftAxis().SetValueFormat("0.0");
    const TAxisId gone = chart.AddCustomAxis();
    const TAxisId a = chart.AddCustomAxis();
    const TAxisId b = chart.AddCustomAxis();
    chart.RemoveCustomAxis(gone);
    TChartAxis& axis = *chart.Axis(a);
    axis.SetIncrement(0.01);
    axis.SetValueFormat("###0.00");
    axis.SetAutomatic(false);
    axis.SetMinMax(-3.5, 7.25);
    axis.SetStartPosition(0);
    axis.SetEndPosition(50);
    axis.SetTickColor(TChartColor::Rgb(1, 2, 3));
    axis.SetLineColor(TChartColor::Rgb(4, 5, 6));
    axis.SetLabelColor(TChartColor::Rgb(7, 8, 9));
    chart.Axis(b)->SetVisible(false);
    chart.Axis(b)->SetStartPosition(50);

    TChartSeries& s1 = chart.AddSeries("ST1.AIR");
    s1.SetVerticalAxis(a);
    s1.SetMarkerStyle(TMarkerStyle::Star);
    s1.SetMarkerVisible(true);
    for (int i = 0; i < 300; ++i) s1.AddXY(45000.25 + i / 86400.0, std::sin(i / 10.0) * 5);
    s1.AddXY(45000.25 + 10.5 / 86400.0, 99);                      // late point
    TChartSeries& s2 = chart.AddSeries("ST2.\xC3\xA9t\xC3\xA9");  // UTF-8 title
    s2.SetVerticalAxis(b);
    s2.SetActive(false);
    s2.SetColor(TChartColor::Rgb(0, 200, 100));
    chart.AddSeries("empty");
}

std::string Payload(const std::string& file) {
    // The header Seal writes is 24 bytes (8 of magic, 4 of version, 8 of payload length and 4 of
    // checksum), so the payload starts at offset 24.
    return file.substr(24);
}

// A file around a payload, with a correct length and checksum.
std::string Seal(const std::string& payload, std::uint32_t version = kChartFileVersion) {
    std::string file("QXCHART\x1A", 8);
    auto put = [&file](std::uint64_t v, int bytes) {
        // Writes v least significant byte first, so a version of 2 becomes the bytes 02 00 00 00.
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(version, 4);
    put(payload.size(), 8);
    // The checksum covers only the payload, so a patched payload sealed here passes the checksum
    // test.
    put(Crc32(payload), 4);
    return file + payload;
}

void ExpectSameAxis(const TChartAxis& x, const TChartAxis& y) {
    EXPECT_EQ(x.Visible(), y.Visible());
    EXPECT_EQ(x.Automatic(), y.Automatic());
    EXPECT_EQ(x.Minimum(), y.Minimum());
    EXPECT_EQ(x.Maximum(), y.Maximum());
    EXPECT_EQ(x.StartPosition(), y.StartPosition());
    EXPECT_EQ(x.EndPosition(), y.EndPosition());
    EXPECT_EQ(x.PositionPercent(), y.PositionPercent());
    EXPECT_EQ(x.TickColor(), y.TickColor());
    EXPECT_EQ(x.LineColor(), y.LineColor());
    EXPECT_EQ(x.LabelColor(), y.LabelColor());
    EXPECT_EQ(x.Increment(), y.Increment());
    EXPECT_EQ(x.ValueFormat(), y.ValueFormat());
    EXPECT_EQ(x.DateTime(), y.DateTime());
    EXPECT_EQ(x.DateTimeFormat(), y.DateTimeFormat());
    EXPECT_EQ(x.MultiLineLabels(), y.MultiLineLabels());
    EXPECT_EQ(x.LabelAngle(), y.LabelAngle());
}

TEST(ChartFile, ReopensEverySettingAndPoint) {
    TChart chart;
    FillChart(chart);
    const std::string bytes = WriteChartFile(chart);
    TChartFileResult r = ReadChartFile(bytes);
    // Streaming r.error into the failure message shows why a file was refused.
    ASSERT_TRUE(r.chart) << r.error;
    const TChart& c = *r.chart;

    EXPECT_EQ(c.Palette(), chart.Palette());
    EXPECT_EQ(c.LegendVisible(), chart.LegendVisible());
    EXPECT_EQ(c.LegendColor(), chart.LegendColor());
    EXPECT_EQ(c.BackColor(), chart.BackColor());
    EXPECT_EQ(c.MarginLeft(), chart.MarginLeft());
    EXPECT_EQ(c.DecimalSeparator(), ',');
    EXPECT_EQ(c.TimeSeparator(), '.');
    for (const TAxisId id : {kLeftAxis, kBottomAxis, kRightAxis, kTopAxis})
        ExpectSameAxis(*c.Axis(id), *chart.Axis(id));
    ASSERT_EQ(c.CustomAxisCount(), chart.CustomAxisCount());
    for (int i = 0; i < c.CustomAxisCount(); ++i)
        ExpectSameAxis(*c.Axis(c.CustomAxisId(i)), *chart.Axis(chart.CustomAxisId(i)));

    ASSERT_EQ(c.SeriesCount(), chart.SeriesCount());
    for (int i = 0; i < c.SeriesCount(); ++i) {
        const TChartSeries& x = c.Series(i);
        const TChartSeries& y = chart.Series(i);
        EXPECT_EQ(x.Title(), y.Title());
        EXPECT_EQ(x.Color(), y.Color());
        EXPECT_EQ(x.Active(), y.Active());
        EXPECT_EQ(x.MarkerStyle(), y.MarkerStyle());
        EXPECT_EQ(x.MarkerVisible(), y.MarkerVisible());
        // The series keeps its axis by position, whatever the axis' id.
        auto axisPosition = [](const TChart& ch, TAxisId id) {
            for (int k = 0; k < ch.CustomAxisCount(); ++k)
                if (ch.CustomAxisId(k) == id) return k;
            return static_cast<int>(id) - 100;
        };
        EXPECT_EQ(axisPosition(c, x.VerticalAxis()), axisPosition(chart, y.VerticalAxis()));
        ASSERT_EQ(x.Count(), y.Count());
        for (std::size_t k = 0; k < x.Count(); ++k) {
            ASSERT_EQ(x.X(k), y.X(k));
            ASSERT_EQ(x.Y(k), y.Y(k));
        }
    }
    // Written again, the reopened chart gives the same bytes, and its next
    // series takes the colour the original's would.
    r.chart->SetChangeHandler({});
    const std::string again = WriteChartFile(*r.chart);
    // Comparing a second round trip with the first checks that reading and writing undo each other
    // on the reader's own output, not only on the original chart.
    EXPECT_EQ(WriteChartFile(*ReadChartFile(again).chart), again);
    EXPECT_EQ(r.chart->AddSeries().Color(), chart.AddSeries().Color());
}

// Every way a file can be cut short, foreign or damaged is refused with a
// reason; the reader never reads past the bytes (checked under ASan).
TEST(ChartFile, RefusesDamagedAndForeignFiles) {
    TChart chart;
    FillChart(chart);
    const std::string good = WriteChartFile(chart);
    const std::string payload = Payload(good);

    // Offsets inside the payload, found from the first series' title.
    const std::size_t title = payload.find("ST1.AIR");
    ASSERT_NE(title, std::string::npos);
    // 7 is the length of the title, and the 8 skips the colour and palette entry that follow it,
    // so active lands on the series' visibility flag.
    const std::size_t active = title + 7 + 8;  // after colour and palette entry
    const std::size_t marker = active + 1;
    // The axis id sits two bytes past the marker byte. Its 4 bytes are followed by the 8-byte
    // point count and then the first point's time.
    const std::size_t axis = marker + 2;
    const std::size_t count = axis + 4;
    const std::size_t firstTime = count + 8;
    // Each patch is resealed, so the reader sees a correct length and checksum and must find the
    // damage in the field itself.
    auto patched = [&payload](std::size_t at, std::string bytes) {
        std::string p = payload;
        p.replace(at, bytes.size(), bytes);
        return Seal(p);
    };
    // The bit pattern of the double in the host's byte order, ready to overwrite an 8-byte time.
    auto f64 = [](double v) {
        std::string s(8, '\0');
        const auto bits = std::bit_cast<std::uint64_t>(v);
        std::memcpy(s.data(), &bits, 8);
        return s;
    };
    std::string flipped = good;
    // One bit flipped in the middle byte of the sealed file, with no resealing, so only the
    // checksum can catch it.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);

    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // In time order, the first time is overwritten with 50000, which is later than every following
    // time near 45000.25. Payload cut sealed drops 3 bytes from the end. That end holds the last
    // series, which has no points, so its 8-byte count is what runs short.
    const Case cases[] = {
        {"empty", "", "it is not a chart file"},
        {"text", "[GraphList1]\nST1,AIR=1\n", "it is not a chart file"},
        {"png", "\x89PNG\r\n\x1a\n-------------------------", "it is not a chart file"},
        {"header cut", good.substr(0, 20), "it is damaged (incomplete)"},
        {"payload cut", good.substr(0, good.size() - 1), "it is damaged (incomplete)"},
        {"trailing byte", good + "x", "it is damaged (bytes after the chart)"},
        {"flipped bit", flipped, "it is damaged (checksum mismatch)"},
        {"newer format", Seal(payload, 2),
         "it was written in chart file format 2, which this program does not know"},
        {"format 0", Seal(payload, 0),
         "it was written in chart file format 0, which this program does not know"},
        {"bad flag", patched(active, "\x02"), "it is damaged (series visibility)"},
        {"bad marker", patched(marker, "\xC8"), "it is damaged (series marker)"},
        {"unknown axis", patched(axis, std::string("\x63\0\0\0", 4)),
         "it is damaged (series axis)"},
        {"bottom axis", patched(axis, "\xFE\xFF\xFF\xFF"), "it is damaged (series axis)"},
        {"huge point count", patched(count, std::string(8, '\xFF')), "it is damaged (point count)"},
        {"NaN time", patched(firstTime, f64(std::nan(""))), "it is damaged (point time)"},
        {"time order", patched(firstTime, f64(50000)), "it is damaged (point order)"},
        {"huge palette", patched(0, "\xFF\xFF\xFF\xFF"), "it is damaged (palette)"},
        {"payload cut sealed", Seal(payload.substr(0, payload.size() - 3)),
         "it is damaged (point count)"},
        {"payload grown sealed", Seal(payload + "x"), "it is damaged (bytes after the chart)"},
    };
    // Each case must give no chart and exactly the listed reason.
    for (const Case& c : cases) {
        const TChartFileResult r = ReadChartFile(c.bytes);
        EXPECT_FALSE(r.chart) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    // Every prefix of a good file is refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        ASSERT_FALSE(ReadChartFile(std::string_view(good).substr(0, n)).chart) << n;
}

// Random damage behind a correct checksum: the reader refuses or reads a
// chart, never crashes, hangs or allocates beyond the file's size.
TEST(ChartFile, SurvivesRandomDamage) {
    TChart chart;
    FillChart(chart);
    const std::string payload = Payload(WriteChartFile(chart));
    // A fixed seed keeps the 3000 rounds the same from run to run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> at(0, payload.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string p = payload;
        // Rounds cycle through 1 to 4 overwritten bytes, and every fifth round also cuts the
        // payload to a random length below its size.
        const int edits = 1 + round % 4;
        for (int e = 0; e < edits; ++e) p[at(rng)] = static_cast<char>(byte(rng));
        if (round % 5 == 0) p.resize(at(rng));
        // Sealed after the damage, so every round gets past the checksum into the field checks.
        const TChartFileResult r = ReadChartFile(Seal(p));
        if (!r.chart) {
            ++refused;
            EXPECT_FALSE(r.error.empty());
        }
    }
    // At least one round must be refused, which shows the field checks ran. A chart read from
    // damaged bytes is accepted as long as no test check fails.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace qx
