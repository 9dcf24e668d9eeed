/*
 * Tests chart export as a log, as XML and as a BIFF2 spreadsheet by exporting small charts into
 * string sinks and comparing the texts; the spreadsheet is read back through SplitRecords and
 * turned into text rows. Other tests check the sheet's row limit, progress callbacks that stop an
 * export, write failures raised as EInOutError, and the value texts and date-time pictures against
 * standard library conversions. A last test checks that the buffered sink writer hands its sink
 * full runs. Each test builds its own chart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "export/ChartExport.h"
#include "export/WriteXls.h"
#include "export/tests/BiffRecords.h"
#include "textscan/TimeScale.h"

namespace qx {
namespace {

// 2009-03-04 05:06:07
const TDateTime kT = EncodeDateTime({2009, 3, 4, 5, 6, 7});

struct Exports {
    std::string log, xml, xls;
};

// Every format gets the same forms. Close is called so that a write failure raises here instead of
// being dropped by the writer's destructor.
Exports ExportAll(const TChart& chart, const TExportForms& forms = {}) {
    Exports e;
    TStringSink log(e.log);
    TStringSink xml(e.xml);
    TStringSink xls(e.xls);
    EXPECT_TRUE(WriteChartLog(chart, log, forms));
    EXPECT_TRUE(WriteChartXml(chart, xml, forms));
    TBIFF2 writer(xls);
    EXPECT_TRUE(WriteChartXls(chart, writer, forms));
    writer.Close();
    return e;
}

// The spreadsheet's cells as text, one row a line, cells separated by "|":
// a label's bytes, "_" for a blank, a number's value.
std::vector<std::string> SheetRows(const std::string& xls) {
    // Record 0 is BOF, record 1 DIMENSIONS and the last EOF, so the loop from index 2 to the one
    // before last visits only cell records.
    const auto records = test::SplitRecords(xls);
    EXPECT_TRUE(records);
    std::vector<std::string> rows;
    if (!records) return rows;
    EXPECT_EQ(records->front().id, 9);
    EXPECT_EQ(records->back().id, 10);
    for (std::size_t i = 2; i + 1 < records->size(); ++i) {
        const test::TBiffRecord& r = (*records)[i];
        // The cell's row picks the line, and rows are grown so that skipped rows stay empty. Any
        // column above 0 gets a leading "|", so the text reads right only when cells come in
        // column order; record ids 4, 1 and 3 are label, blank and number, and any other id adds
        // only its separator.
        const std::size_t row = r.Word(0);
        if (rows.size() <= row) rows.resize(row + 1);
        if (r.Word(2) > 0) rows[row] += '|';
        if (r.id == 4) rows[row] += r.Label();
        if (r.id == 1) rows[row] += '_';
        if (r.id == 3) {
            std::string v;
            AppendValueText(r.Number(), '.', v);
            rows[row] += v;
        }
    }
    return rows;
}

// The 24 spreadsheet bytes are the 20-byte BOF and DIMENSIONS head plus the 4-byte EOF, with no
// cell between.
TEST(ChartExportTest, EmptyChart) {
    TChart chart;
    chart.AddSeries("ST1.AIR");  // a series without points adds nothing either
    const Exports e = ExportAll(chart);
    EXPECT_EQ(e.log, "");
    EXPECT_EQ(e.xml, "<?xml version=\"1.0\"?>\n<!--Exported data from QXDeduDevu-->\n<QX_DATA/>\n");
    EXPECT_EQ(e.xls.size(), 24u);
}

// The title splits at its first "." into station and sensor; a row holds station, sensor, the
// date-time text, a one-space source label and the value as a number.
TEST(ChartExportTest, OnePointInEveryFormat) {
    TChart chart;
    chart.AddSeries("ST1.AIR").AddXY(kT, 12.5);
    const Exports e = ExportAll(chart);
    EXPECT_EQ(e.log, "03/04/2009 05:06:07,ST1.AIR,12.5\r\n");
    EXPECT_EQ(e.xml,
              "<?xml version=\"1.0\"?>\n"
              "<!--Exported data from QXDeduDevu-->\n"
              "<QX_DATA>\n"
              " <DATA>\n"
              "  <STATION_ID>ST1</STATION_ID>\n"
              "  <SENSORNAME>AIR</SENSORNAME>\n"
              "  <TIME_TAG>2009-03-04 05:06:07</TIME_TAG>\n"
              "  <SOURCE> </SOURCE>\n"
              "  <VALUE>12.5</VALUE>\n"
              " </DATA>\n"
              "</QX_DATA>\n");
    EXPECT_EQ(SheetRows(e.xls), std::vector<std::string>{"ST1|AIR|03/04/2009 05:06:07| |12.5"});

    // Regional separators and forms.
    TExportForms forms;
    // The log keeps month/day/year order but takes both separators and the decimal comma; the XML
    // takes only the time separator and decimal comma; the spreadsheet's time text follows the two
    // pictures, so 05:06:07 on 2009-03-04 becomes "4.3.09 5.06.07 AM".
    forms.DateSeparator = '.';
    forms.TimeSeparator = '.';
    forms.DecimalSeparator = ',';
    forms.ShortDateFormat = "d.M.yy";
    forms.LongTimeFormat = "h.mm.ss AP";
    const Exports r = ExportAll(chart, forms);
    EXPECT_EQ(r.log, "03.04.2009 05.06.07,ST1.AIR,12,5\r\n");
    EXPECT_NE(r.xml.find("<TIME_TAG>2009-03-04 05.06.07</TIME_TAG>"), std::string::npos);
    EXPECT_NE(r.xml.find("<VALUE>12,5</VALUE>"), std::string::npos);
    // The value cell holds the double itself, and SheetRows prints it with '.', so it reads 12.5
    // whatever the decimal separator.
    EXPECT_EQ(SheetRows(r.xls), std::vector<std::string>{"ST1|AIR|4.3.09 5.06.07 AM| |12.5"});
}

// TDateTime counts days, so kT + 1 is the next day in the log. "ST1" has no "." and gets an empty
// sensor: "ST1." in the log and a blank cell, shown "_", in the sheet. "A.B.C" splits at its first
// dot into A and B.C.
TEST(ChartExportTest, TitlesAndOrder) {
    TChart chart;
    TChartSeries& a = chart.AddSeries("ST1");  // no ".": empty sensor
    a.AddXY(kT + 1, 2);
    a.AddXY(kT, 1);                             // points go in time order
    chart.AddSeries("A.B.C").AddXY(kT - 1, 3);  // series are not merged by time
    chart
        .AddSeries(
            "M\xC3\x9C"
            "NCHEN.<T&>")
        .AddXY(kT, -0.25);
    const Exports e = ExportAll(chart);
    EXPECT_EQ(e.log,
              "03/04/2009 05:06:07,ST1.,1\r\n"
              "03/05/2009 05:06:07,ST1.,2\r\n"
              "03/03/2009 05:06:07,A.B.C,3\r\n"
              "03/04/2009 05:06:07,M\xC3\x9C"
              "NCHEN.<T&>,-0.25\r\n");
    // The sheet's labels are Windows-1252, so the "Ü" becomes byte 0xDC while the log and XML keep
    // UTF-8; the XML escapes "<" and "&" but leaves ">".
    EXPECT_EQ(SheetRows(e.xls), (std::vector<std::string>{
                                    "ST1|_|03/04/2009 05:06:07| |1",
                                    "ST1|_|03/05/2009 05:06:07| |2",
                                    "A|B.C|03/03/2009 05:06:07| |3",
                                    "M\xDCNCHEN|<T&>|03/04/2009 05:06:07| |-0.25",
                                }));
    EXPECT_NE(e.xml.find("<STATION_ID>ST1</STATION_ID>\n  <SENSORNAME></SENSORNAME>"),
              std::string::npos);
    EXPECT_NE(e.xml.find("<STATION_ID>M\xC3\x9C"
                         "NCHEN</STATION_ID>\n  <SENSORNAME>&lt;T&amp;></SENSORNAME>"),
              std::string::npos);
}

// Two series of 35000 points are 70000 rows, but the sheet stops at 65536, as many rows as a
// 16-bit index reaches. The last is point 30535 of the second series (65536 − 35000 = 30536 rows
// of it), at kT plus 30535 seconds: 05:06:07 + 8:28:55 = 13:35:02.
TEST(ChartExportTest, SpreadsheetStopsAt65536Rows) {
    TChart chart;
    for (int k = 0; k < 2; ++k) {
        TChartSeries& s = chart.AddSeries("ST" + std::to_string(k) + ".X");
        for (int i = 0; i < 35000; ++i) s.AddXY(kT + i / 86400.0, i);
    }
    std::string xls;
    TStringSink sink(xls);
    TBIFF2 writer(sink);
    std::size_t rows = 0;
    // rows receives the number of rows the writer put in the sheet.
    ASSERT_TRUE(WriteChartXls(chart, writer, {}, {}, &rows));
    writer.Close();
    EXPECT_EQ(rows, 65536u);
    const auto sheet = SheetRows(xls);
    ASSERT_EQ(sheet.size(), 65536u);
    EXPECT_EQ(sheet.back(), "ST1|X|03/04/2009 13:35:02| |30535");
}

// Points many to a second, across midnight: each row's time text is its own
// point's, whether the pictures stop at the second or the millisecond.
TEST(ChartExportTest, SpreadsheetTimeOfEveryRow) {
    // 600 points 0.0137 seconds apart, half before and half after midnight of 2009-03-05, so about
    // 73 share each second and the date turns inside the run.
    TChart chart;
    TChartSeries& s = chart.AddSeries("A.B");
    const TDateTime midnight = EncodeDateTime({2009, 3, 5, 0, 0, 0});
    for (int i = -300; i < 300; ++i) s.AddXY(midnight + i * 0.0137 / 86400, 1);
    // A picture to the second, one to the millisecond, and one to the hour with AM/PM.
    for (const char* timeFormat : {"HH:mm:ss", "HH:mm:ss.zzz", "h AP"}) {
        TExportForms forms;
        forms.LongTimeFormat = timeFormat;
        const auto sheet = SheetRows(ExportAll(chart, forms).xls);
        ASSERT_EQ(sheet.size(), s.Count());
        const TDateTimePicture date(forms.ShortDateFormat);
        const TDateTimePicture time(forms.LongTimeFormat);
        for (std::size_t i = 0; i < s.Count(); ++i) {
            std::string text;
            date.Append(s.X(i), text);
            text += ' ';
            time.Append(s.X(i), text);
            ASSERT_EQ(sheet[i], "A|B|" + text + "| |1") << timeFormat << " " << i;
        }
    }
}

// Progress is reported as (done, total) after every 4096 rows; returning false stops the export,
// which then returns false. With stopAt(8192) the callback answers true at 4096 and false at 8192,
// so exactly two reports are seen.
TEST(ChartExportTest, ProgressStopsAndFailuresRaise) {
    TChart chart;
    TChartSeries& s = chart.AddSeries("ST1.AIR");
    for (int i = 0; i < 20000; ++i) s.AddXY(kT + i / 86400.0, i);
    std::vector<std::size_t> seen;
    auto stopAt = [&seen](std::size_t stop) {
        return [&seen, stop](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, 20000u);
            seen.push_back(done);
            return done < stop;
        };
    };
    // A stopped export does not complete its sink.
    struct TCountingSink final : TByteSink {
        bool Write(const char*, std::size_t) override { return true; }
        // Records the call and reports success.
        bool Finish() override { return finished = true; }
        std::string ErrorText() const override { return {}; }
        bool finished = false;
    };
    for (int format = 0; format < 3; ++format) {
        seen.clear();
        TCountingSink sink;
        bool complete = false;
        if (format == 0) complete = WriteChartLog(chart, sink, {}, stopAt(8192));
        if (format == 1) complete = WriteChartXml(chart, sink, {}, stopAt(8192));
        if (format == 2) {
            TBIFF2 writer(sink);
            complete = WriteChartXls(chart, writer, {}, stopAt(8192));
        }
        EXPECT_FALSE(complete) << format;
        EXPECT_EQ(seen, (std::vector<std::size_t>{4096, 8192})) << format;
        // Only the log and XML sinks are checked: the spreadsheet writer's destructor writes EOF
        // and completes its sink even after a stopped export.
        if (format < 2) {
            EXPECT_FALSE(sink.finished) << format;
        }
        // Run to the end, the last report is the total.
        seen.clear();
        TCountingSink all;
        // 1 << 30 is far above the 20000 points, so the callback never stops the export.
        if (format == 0) complete = WriteChartLog(chart, all, {}, stopAt(1u << 30));
        if (format == 1) complete = WriteChartXml(chart, all, {}, stopAt(1u << 30));
        if (format == 2) {
            TBIFF2 writer(all);
            complete = WriteChartXls(chart, writer, {}, stopAt(1u << 30));
        }
        EXPECT_TRUE(complete);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 20000u);
    }
    // After 1000 bytes the sink fails; the log and XML writers raise EInOutError rather than
    // return false.
    test::TFailingSink full(1000);
    EXPECT_THROW(WriteChartLog(chart, full, {}), EInOutError);
    test::TFailingSink full2(1000);
    EXPECT_THROW(WriteChartXml(chart, full2, {}), EInOutError);
}

// Random times (many near midnight) and values: the log's time text is the
// calendar time of DecodeDateTime, and the value text reads back as the
// value (exactly when its shortest text has at most 15 digits).
TEST(ChartExportTest, LogTextsReadBack) {
    std::mt19937 rng(19);
    TChart chart;
    TChartSeries& s = chart.AddSeries("A.B");
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        // Days from 30000 to 69999.
        const double day = 30000 + static_cast<double>(rng() % 40000);
        // Just before midnight, a few steps of a double either side of a half
        // second (where the rounding turns), or anywhere.
        const double halfSecond = (static_cast<double>(rng() % 86400) + 0.5) / 86400;
        const double fraction =
            i % 3 == 0   ? 1 - std::ldexp(static_cast<double>(rng() % 1000), -40)
            : i % 6 == 1 ? halfSecond + std::ldexp(static_cast<double>(rng() % 9) - 4, -52)
                         : std::uniform_real_distribution<double>(0, 1)(rng);
        const int kind = i % 4;
        // Kind 0 gives two-decimal values, kind 1 any value within ±1e6, kind 2 the integers 1 to
        // 1000 scaled by 2^-60 to 2^59, kind 3 whole numbers within ±1e6.
        const double v = kind == 0 ? std::round(std::normal_distribution<double>(0, 1e4)(rng)) / 100
                         : kind == 1 ? std::uniform_real_distribution<double>(-1e6, 1e6)(rng)
                         : kind == 2
                             ? std::ldexp(1.0 + rng() % 1000, static_cast<int>(rng() % 120) - 60)
                             : static_cast<double>(static_cast<int>(rng() % 2000000) - 1000000);
        s.AddXY(day + fraction, v);
    }
    std::string log;
    TStringSink sink(log);
    ASSERT_TRUE(WriteChartLog(chart, sink, {}));
    // Each line is "MM/dd/yyyy HH:mm:ss,A.B,value": 19 characters of time, a comma, "A.B" and a
    // comma, so the value starts at offset 24.
    std::size_t at = 0;
    for (std::size_t i = 0; i < s.Count(); ++i) {
        const std::size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = log.substr(at, end - at);
        at = end + 2;
        const TDateTimeParts t = DecodeDateTime(s.X(i));
        char expected[32];
        std::snprintf(expected, sizeof expected, "%02d/%02d/%04d %02d:%02d:%02d", t.Month, t.Day,
                      t.Year, t.Hour, t.Minute, t.Second);
        ASSERT_EQ(line.substr(0, 19), expected) << s.X(i);
        const std::string text = line.substr(24);
        // The log keeps recent values' texts: each is the value's own.
        std::string own;
        AppendValueText(s.Y(i), '.', own);
        ASSERT_EQ(text, own) << s.Y(i);
        const double back = std::strtod(text.c_str(), nullptr);
        char shortest[64];
        // to_chars gives the shortest text that reads back; the digits of its part before any 'e'
        // decide whether the value must read back exactly or only within a relative 1e-14.
        const auto r = std::to_chars(shortest, shortest + sizeof shortest, s.Y(i));
        const std::string mantissa(shortest, std::find(shortest, r.ptr, 'e'));
        const auto digits = std::count_if(mantissa.begin(), mantissa.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
        if (digits <= 15)
            EXPECT_EQ(back, s.Y(i)) << text;
        else
            EXPECT_NEAR(back, s.Y(i), std::fabs(s.Y(i)) * 1e-14) << text;
        // A value's text never takes more than 22 characters.
        EXPECT_LE(text.size(), 22u) << text;
    }
}

// Values from a ten-thousandth to below a million whose shortest fixed
// text has at most nine decimals are written as that text: short decimals of
// every length, near the ends of the range and at the turn of a digit.
TEST(ChartExportTest, ShortDecimalsAreTheirShortestText) {
    std::mt19937_64 rng(23);
    std::vector<double> values = {1e-4,        999999.999999999, 999999.9999999999, 0.000123456789,
                                  9.999999999, 0.1 + 0.2,        1.0 / 3,           5e-5,
                                  1e6,         123456.5};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(rng() % 11);
        const double whole = static_cast<double>(rng() % 1000000000000ULL);
        // A whole number below 10^12 divided by 10^(decimals + 6 − i % 7), which spreads the
        // values over many magnitudes and decimal lengths; each value's next double toward 2e6 is
        // added too.
        const double v = (i % 2 ? -1 : 1) * whole / std::pow(10.0, decimals + 6 - i % 7);
        values.push_back(v);
        values.push_back(std::nextafter(v, 2e6));
    }
    for (const double v : values) {
        char buffer[kValueTextRoom];
        // PutValueText writes into a buffer of kValueTextRoom bytes and returns the text's length.
        const std::string text(buffer, PutValueText(buffer, v, '.'));
        const double m = std::fabs(v);
        char fixed[64];
        // The shortest fixed text that reads back; its digits after the point are its decimals.
        const auto r = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed);
        const std::string shortest(fixed, r.ptr);
        const auto point = shortest.find('.');
        const std::size_t decimals = point == std::string::npos ? 0 : shortest.size() - point - 1;
        // Only inside the range with nine decimals or fewer must the text match exactly; elsewhere
        // it must read back within a relative 1e-14.
        if (m >= 1e-4 && m < 1e6 && decimals <= 9)
            ASSERT_EQ(text, shortest) << v;
        else
            ASSERT_NEAR(std::strtod(text.c_str(), nullptr), v, m * 1e-14) << text;
    }
}

TEST(ChartExportTest, TextForms) {
    struct ValueCase {
        double value;
        const char* text;
    };
    // The cases show at most 15 significant digits (1/3 and 123456789.123456789), no point for
    // whole values, exponent form for 1e15, 1e20 and 1e-05, and negative zero written as "0".
    for (const ValueCase& c : std::vector<ValueCase>{{12.5, "12.5"},
                                                     {0.1 + 0.2, "0.3"},
                                                     {1.0 / 3, "0.333333333333333"},
                                                     {-4, "-4"},
                                                     {0, "0"},
                                                     {1e20, "1e+20"},
                                                     {123456789012.25, "123456789012.25"},
                                                     {100000, "100000"},
                                                     {-21.37, "-21.37"},
                                                     {0.005, "0.005"},
                                                     {0.0001, "0.0001"},
                                                     {0.00001, "1e-05"},
                                                     {1e15, "1e+15"},
                                                     {-0.0, "0"},
                                                     {123456789.123456789, "123456789.123457"}}) {
        std::string text;
        AppendValueText(c.value, '.', text);
        EXPECT_EQ(text, c.text) << c.value;
    }
    struct PictureCase {
        const char* picture;
        const char* text;
    };
    // A quarter second past 15:06:07, seen only through "zzz" as 250. The pictures show quoted
    // text with '' for a quote, AP and ap keeping their case, and t adding nothing.
    const TDateTime t = EncodeDateTime({2009, 3, 4, 15, 6, 7}) + 0.25 / 86400;
    for (const PictureCase& c : std::vector<PictureCase>{
             {"MM/dd/yyyy HH:mm:ss", "03/04/2009 15:06:07"},
             {"d.M.yy h:m:s", "4.3.09 15:6:7"},
             {"dddd, d MMMM yyyy", "Wednesday, 4 March 2009"},
             {"ddd MMM", "Wed Mar"},
             {"h:mm:ss AP", "3:06:07 PM"},
             {"hh:mm ap", "03:06 pm"},
             {"HH:mm:ss.zzz", "15:06:07.250"},
             {"'week' d 'o''clock' ''", "week 4 o'clock '"},
             {"HH:mm:ss t", "15:06:07 "},
         }) {
        std::string text;
        TDateTimePicture(c.picture).Append(t, text);
        EXPECT_EQ(text, c.text) << c.picture;
    }
}

// Put works the fields out by integer arithmetic, Append by the calendar
// functions: both give the same text for every picture and time.
TEST(ChartExportTest, PictureWritesAsItAppends) {
    const char* pictures[] = {"MM/dd/yyyy",
                              "HH:mm:ss",
                              "dd.MM.yyyy",
                              "d.M.yy h:m:s",
                              "dddd, d MMMM yyyy",
                              "ddd MMM yy",
                              "h:mm:ss AP",
                              "hh:mm ap",
                              "HH:mm:ss.zzz",
                              "H:m:s.z",
                              "'week' d 'o''clock' ''",
                              "yyyy-MM-dd'T'HH:mm t",
                              "yyyy'\xD0\xB3.' d",
                              "",
                              "'",
                              "y M"};
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> wide(-800000, 3100000);
    std::uniform_real_distribution<double> near(45000, 46000);
    // Zero, negative days, a fraction of a millisecond, 1e300 and NaN sit beside random times; the
    // test asks only that Put and Append agree on each.
    std::vector<double> times = {0,
                                 -0.5,
                                 -1.25,
                                 1.0 / 86400 / 2000,
                                 0.99999999,
                                 2958465.9999999,
                                 2958466,
                                 -693593.5,
                                 -693594,
                                 1e300,
                                 std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 2000; ++i) times.push_back(i % 2 ? wide(rng) : near(rng));
    for (const char* text : pictures) {
        const TDateTimePicture picture(text);
        // The buffer has one byte beyond MaxLength, and the check after Put shows it never writes
        // past MaxLength.
        std::vector<char> buffer(picture.MaxLength() + 1);
        for (const double t : times) {
            std::string expected;
            TDateTimePicture(text).Append(t, expected);
            char* end = picture.Put(t, buffer.data());
            ASSERT_LE(static_cast<std::size_t>(end - buffer.data()), picture.MaxLength());
            EXPECT_EQ(std::string(buffer.data(), end), expected) << text << " " << t;
        }
    }
}

// The writer hands the sink runs of exactly kCapacity bytes until the last,
// whatever the pieces, and the bytes in order.
TEST(ChartExportTest, WriterSendsWholeRuns) {
    struct RunSink final : TByteSink {
        std::string bytes;
        std::vector<std::size_t> runs;
        bool Write(const char* data, std::size_t size) override {
            bytes.append(data, size);
            runs.push_back(size);
            return true;
        }
        std::string ErrorText() const override { return {}; }
    } sink;
    std::string expected;
    std::mt19937 rng(3);
    {
        TSinkWriter out(sink);
        for (int i = 0; i < 5000; ++i) {
            // Pieces of 0 to 299 bytes, one in every 500 exactly kCapacity; odd pieces go through
            // Put, even ones are written in place through Room and Advance.
            const std::size_t size = i % 500 == 7 ? TSinkWriter::kCapacity : rng() % 300;
            std::string piece(size, static_cast<char>('a' + i % 26));
            expected += piece;
            if (i % 2) {
                out.Put(piece);
            } else {
                char* p = out.Room(size);
                std::memcpy(p, piece.data(), size);
                out.Advance(p + size);
            }
        }
        // A piece three capacities long closes the run.
        out.Put(std::string(3 * TSinkWriter::kCapacity, 'z'));
        expected += std::string(3 * TSinkWriter::kCapacity, 'z');
        out.Finish();
    }
    EXPECT_EQ(sink.bytes, expected);
    ASSERT_FALSE(sink.runs.empty());
    std::size_t whole = 0;
    // Counts the full-size runs before the last.
    for (std::size_t i = 0; i + 1 < sink.runs.size(); ++i)
        if (sink.runs[i] == TSinkWriter::kCapacity) ++whole;
    // Only the flush before the long piece, the long piece and the last
    // may be of another length.
    EXPECT_GE(whole + 3, sink.runs.size());
}

}  // namespace
}  // namespace qx
