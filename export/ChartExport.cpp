#include "export/ChartExport.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "chart/Chart.h"
#include "export/WriteXls.h"
#include "textscan/Regional.h"
#include "textscan/ScanFormatted.h"

namespace qx {
namespace {

constexpr std::size_t kProgressStep = 4096;

constexpr const char* kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

void AppendDigits(std::string& out, long long value, int width) {
    char buffer[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    do {
        buffer[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) out.push_back('-');
    for (int i = n; i < width; ++i) out.push_back('0');
    while (n > 0) out.push_back(buffer[--n]);
}

void Append2(std::string& out, int value) {
    if (value >= 0 && value < 100) {
        out.push_back(static_cast<char>('0' + value / 10));
        out.push_back(static_cast<char>('0' + value % 10));
    } else {
        AppendDigits(out, value, 2);
    }
}

// Calls visit(station, sensor, series) for every series and visit's point
// loop decides the rest; stops when visit returns false.
template <class Visit>
bool ForEachSeries(const TChart& chart, Visit&& visit) {
    std::string station;
    std::string sensor;
    for (int k = 0; k < chart.SeriesCount(); ++k) {
        const TChartSeries& series = chart.Series(k);
        SplitSeriesTitle(series.Title(), station, sensor);
        if (!visit(station, sensor, series)) return false;
    }
    return true;
}

class TProgressCounter {
public:
    TProgressCounter(const TExportProgress& progress, std::size_t total)
        : progress_(progress), total_(total) {}
    // After each point; false to stop.
    bool Step() {
        ++done_;
        if (done_ % kProgressStep != 0 || !progress_) return true;
        return progress_(done_, total_);
    }
    bool Done() { return !progress_ || progress_(total_, total_); }

private:
    const TExportProgress& progress_;
    std::size_t total_;
    std::size_t done_ = 0;
};

// Text of an XML element, escaped as QDomDocument saves a text node; what
// XML cannot hold becomes U+FFFD.
void AppendXmlText(std::string& out, std::string_view text) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80) {
            switch (c) {
                case '<': out += "&lt;"; break;
                case '&': out += "&amp;"; break;
                case '>':
                    if (i >= 2 && text[i - 1] == ']' && text[i - 2] == ']')
                        out += "&gt;";
                    else
                        out.push_back('>');
                    break;
                default: out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        if (c == '\t' || c == '\n') {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c == '\r') {
            out += "&#xd;";
            ++i;
            continue;
        }
        if (c < 0x20) {
            out += kReplacement;
            ++i;
            continue;
        }
        // A multi-byte sequence: copied when it is valid UTF-8 of a
        // character XML allows.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
        char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char d =
                static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (valid) {
            const char32_t min = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
            valid = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                    cp != 0xFFFE && cp != 0xFFFF;
        }
        if (valid) {
            out.append(text.data() + i, static_cast<std::size_t>(extra) + 1);
            i += static_cast<std::size_t>(extra) + 1;
        } else {
            out += kReplacement;
            ++i;
        }
    }
}

void AppendXmlElement(std::string& out, std::string_view name, std::string_view text) {
    out += "  <";
    out += name;
    out.push_back('>');
    AppendXmlText(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

}  // namespace

TExportForms TExportForms::FromRegional() {
    const TRegionalSettings& regional = Regional();
    TExportForms forms;
    forms.DateSeparator = regional.DateSeparator;
    forms.TimeSeparator = regional.TimeSeparator;
    forms.DecimalSeparator = regional.DecimalSeparator;
    forms.ShortDateFormat = regional.ShortDateFormat;
    forms.LongTimeFormat = regional.LongTimeFormat;
    return forms;
}

TDateTimePicture::TDateTimePicture(std::string_view picture) {
    auto literal = [this](std::string_view text) {
        if (!steps_.empty() && steps_.back().field == Field::Literal)
            steps_.back().literal += text;
        else
            steps_.push_back({Field::Literal, std::string(text)});
    };
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text; '' is a quote.
            if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::size_t j = i + 1;
            std::string text;
            while (j < picture.size()) {
                if (picture[j] == '\'') {
                    if (j + 1 < picture.size() && picture[j + 1] == '\'') {
                        text.push_back('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                text.push_back(picture[j++]);
            }
            literal(text);
            i = j + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        auto field = [&](Field f, std::size_t used) {
            steps_.push_back({f, {}});
            i += used;
        };
        switch (c) {
            case 'd':
                field(run >= 4   ? Field::DayLongName
                      : run == 3 ? Field::DayName
                      : run == 2 ? Field::Day2
                                 : Field::Day,
                      run >= 4 ? 4 : run);
                break;
            case 'M':
                field(run >= 4   ? Field::MonthLongName
                      : run == 3 ? Field::MonthName
                      : run == 2 ? Field::Month2
                                 : Field::Month,
                      run >= 4 ? 4 : run);
                break;
            case 'y':
                if (run >= 4)
                    field(Field::Year4, 4);
                else if (run >= 2)
                    field(Field::Year2, 2);
                else
                    literal("y"), ++i;
                break;
            case 'h': field(run >= 2 ? Field::Hour2 : Field::Hour, run >= 2 ? 2 : 1); break;
            case 'H': field(run >= 2 ? Field::Hour24_2 : Field::Hour24, run >= 2 ? 2 : 1); break;
            case 'm': field(run >= 2 ? Field::Minute2 : Field::Minute, run >= 2 ? 2 : 1); break;
            case 's': field(run >= 2 ? Field::Second2 : Field::Second, run >= 2 ? 2 : 1); break;
            case 'z': field(run >= 3 ? Field::Milli3 : Field::Milli, run >= 3 ? 3 : 1); break;
            case 't': i += run; break;
            case 'A':
            case 'a': {
                const bool pair =
                    i + 1 < picture.size() && (picture[i + 1] == 'P' || picture[i + 1] == 'p');
                field(c == 'A' ? Field::AmPmUpper : Field::AmPmLower, pair ? 2 : 1);
                twelveHour_ = true;
                break;
            }
            default: literal(std::string_view(&picture[i], 1)), ++i;
        }
    }
}

void TDateTimePicture::Append(TDateTime time, std::string& out) const {
    constexpr long long kDayMs = 86400000;
    const double scaled = std::round(time * static_cast<double>(kDayMs));
    long long ms =
        std::isfinite(scaled) && std::fabs(scaled) < 9e18 ? static_cast<long long>(scaled) : 0;
    long long day = ms / kDayMs;
    long long rest = ms % kDayMs;
    if (rest < 0) {
        rest += kDayMs;
        --day;
    }
    const TDateTimeParts date = DecodeDateTime(static_cast<double>(day));
    const int hour = static_cast<int>(rest / 3600000);
    const int minute = static_cast<int>(rest / 60000 % 60);
    const int second = static_cast<int>(rest / 1000 % 60);
    const int milli = static_cast<int>(rest % 1000);
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const int shownHour = twelveHour_ ? hour12 : hour;
    for (const Step& step : steps_) {
        switch (step.field) {
            case Field::Literal: out += step.literal; break;
            case Field::Day: AppendDigits(out, date.Day, 1); break;
            case Field::Day2: Append2(out, date.Day); break;
            case Field::DayName:
                out.append(kDayNames[DayOfTheWeek(static_cast<double>(day)) - 1], 3);
                break;
            case Field::DayLongName:
                out += kDayNames[DayOfTheWeek(static_cast<double>(day)) - 1];
                break;
            case Field::Month: AppendDigits(out, date.Month, 1); break;
            case Field::Month2: Append2(out, date.Month); break;
            case Field::MonthName: out.append(kMonthNames[(date.Month + 11) % 12], 3); break;
            case Field::MonthLongName: out += kMonthNames[(date.Month + 11) % 12]; break;
            case Field::Year2: Append2(out, ((date.Year % 100) + 100) % 100); break;
            case Field::Year4: AppendDigits(out, date.Year, 4); break;
            case Field::Hour: AppendDigits(out, shownHour, 1); break;
            case Field::Hour2: Append2(out, shownHour); break;
            case Field::Hour24: AppendDigits(out, hour, 1); break;
            case Field::Hour24_2: Append2(out, hour); break;
            case Field::Minute: AppendDigits(out, minute, 1); break;
            case Field::Minute2: Append2(out, minute); break;
            case Field::Second: AppendDigits(out, second, 1); break;
            case Field::Second2: Append2(out, second); break;
            case Field::Milli: AppendDigits(out, milli, 1); break;
            case Field::Milli3: AppendDigits(out, milli, 3); break;
            case Field::AmPmUpper: out += hour < 12 ? "AM" : "PM"; break;
            case Field::AmPmLower: out += hour < 12 ? "am" : "pm"; break;
        }
    }
}

void AppendValueText(double value, char decimalSeparator, std::string& out) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Significant digits of the shortest text: the digits of its mantissa
    // without leading zeros.
    int digits = 0;
    bool leading = true;
    for (const char* p = buffer; p != result.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (leading && *p == '0') continue;
        leading = false;
        ++digits;
    }
    if (digits > 15)
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (result.ec != std::errc()) {
        out.push_back('0');
        return;
    }
    for (const char* p = buffer; p != result.ptr; ++p)
        out.push_back(*p == '.' ? decimalSeparator : *p);
}

void SplitSeriesTitle(const std::string& title, std::string& station, std::string& sensor) {
    station.clear();
    sensor.clear();
    ScanText(title, "%s.%s", station, sensor);
}

std::size_t ExportPointCount(const TChart& chart) {
    std::size_t total = 0;
    for (int k = 0; k < chart.SeriesCount(); ++k) total += chart.Series(k).Count();
    return total;
}

bool WriteChartLog(const TChart& chart, TByteSink& sink, const TExportForms& forms,
                   const TExportProgress& progress) {
    TSinkWriter out(sink);
    TProgressCounter counter(progress, ExportPointCount(chart));
    const bool complete = ForEachSeries(
        chart,
        [&](const std::string& station, const std::string& sensor, const TChartSeries& series) {
            std::string name = "," + station + "." + sensor + ",";
            for (std::size_t i = 0; i < series.Count(); ++i) {
                const TDateTimeParts t = DecodeDateTime(series.X(i));
                std::string& b = out.Buffer();
                Append2(b, t.Month);
                b.push_back(forms.DateSeparator);
                Append2(b, t.Day);
                b.push_back(forms.DateSeparator);
                AppendDigits(b, t.Year, 4);
                b.push_back(' ');
                Append2(b, t.Hour);
                b.push_back(forms.TimeSeparator);
                Append2(b, t.Minute);
                b.push_back(forms.TimeSeparator);
                Append2(b, t.Second);
                b += name;
                AppendValueText(series.Y(i), forms.DecimalSeparator, b);
                b += "\r\n";
                out.Flushed();
                if (!counter.Step()) return false;
            }
            return true;
        });
    if (!complete || !counter.Done()) return false;
    out.Finish();
    return true;
}

bool WriteChartXml(const TChart& chart, TByteSink& sink, const TExportForms& forms,
                   const TExportProgress& progress) {
    TSinkWriter out(sink);
    out.Put("<?xml version=\"1.0\"?>\n<!--Exported data from QXDeduDevu-->\n");
    const std::size_t total = ExportPointCount(chart);
    TProgressCounter counter(progress, total);
    if (total == 0) {
        out.Put("<QX_DATA/>\n");
    } else {
        out.Put("<QX_DATA>\n");
        std::string timeText;
        std::string valueText;
        const bool complete = ForEachSeries(
            chart,
            [&](const std::string& station, const std::string& sensor, const TChartSeries& series) {
                std::string head = " <DATA>\n";
                AppendXmlElement(head, "STATION_ID", station);
                AppendXmlElement(head, "SENSORNAME", sensor);
                for (std::size_t i = 0; i < series.Count(); ++i) {
                    const TDateTimeParts t = DecodeDateTime(series.X(i));
                    timeText.clear();
                    AppendDigits(timeText, t.Year, 4);
                    timeText.push_back('-');
                    Append2(timeText, t.Month);
                    timeText.push_back('-');
                    Append2(timeText, t.Day);
                    timeText.push_back(' ');
                    Append2(timeText, t.Hour);
                    timeText.push_back(forms.TimeSeparator);
                    Append2(timeText, t.Minute);
                    timeText.push_back(forms.TimeSeparator);
                    Append2(timeText, t.Second);
                    valueText.clear();
                    AppendValueText(series.Y(i), forms.DecimalSeparator, valueText);
                    std::string& b = out.Buffer();
                    b += head;
                    AppendXmlElement(b, "TIME_TAG", timeText);
                    b += "  <SOURCE> </SOURCE>\n";
                    AppendXmlElement(b, "VALUE", valueText);
                    b += " </DATA>\n";
                    out.Flushed();
                    if (!counter.Step()) return false;
                }
                return true;
            });
        if (!complete) return false;
        out.Put("</QX_DATA>\n");
    }
    if (!counter.Done()) return false;
    out.Finish();
    return true;
}

bool WriteChartXls(const TChart& chart, TBIFF2& writer, const TExportForms& forms,
                   const TExportProgress& progress, std::size_t* rows) {
    const std::size_t points = ExportPointCount(chart);
    TProgressCounter counter(progress, points < kXlsMaxRows ? points : kXlsMaxRows);
    const TDateTimePicture date(forms.ShortDateFormat);
    const TDateTimePicture time(forms.LongTimeFormat);
    std::string timeText;
    int row = 0;
    const auto label = [&writer](int r, int col, const std::string& text) {
        if (text.empty())
            writer.WriteCell(TBaseSave::kBlankCell, r, col, nullptr);
        else
            writer.WriteLabelCell(r, col, text);
    };
    const bool complete = ForEachSeries(
        chart,
        [&](const std::string& station, const std::string& sensor, const TChartSeries& series) {
            for (std::size_t i = 0; i < series.Count(); ++i) {
                if (static_cast<std::size_t>(row) >= kXlsMaxRows) return true;
                timeText.clear();
                date.Append(series.X(i), timeText);
                timeText.push_back(' ');
                time.Append(series.X(i), timeText);
                label(row, 0, station);
                label(row, 1, sensor);
                label(row, 2, timeText);
                writer.WriteLabelCell(row, 3, " ");
                const double value = series.Y(i);
                writer.WriteCell(TBaseSave::kNumberCell, row, 4, &value);
                ++row;
                if (!counter.Step()) return false;
            }
            return true;
        });
    if (rows) *rows = static_cast<std::size_t>(row);
    return complete && counter.Done();
}

}  // namespace qx
