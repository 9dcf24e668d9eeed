#include "export/ChartExport.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// DecodeDateTime of a run of date-times, most of them on the same day: the
// calendar date is worked out once a day.
class TTimeDecoder {
public:
    TDateTimeParts operator()(TDateTime time) {
        // The days of the years 1900 to 9999; others take the long road.
        if (!(time >= 0 && time < 2958464.0)) return DecodeDateTime(time);
        const double whole = std::trunc(time);
        long long day = static_cast<long long>(whole);
        long long second = std::llround((time - whole) * 86400.0);
        if (second >= 86400) {
            second -= 86400;
            ++day;
        }
        if (day != day_) {
            date_ = DecodeDateTime(static_cast<double>(day));
            day_ = day;
        }
        TDateTimeParts parts = date_;
        const int s = static_cast<int>(second);
        parts.Hour = s / 3600;
        parts.Minute = s / 60 % 60;
        parts.Second = s % 60;
        return parts;
    }

private:
    long long day_ = -1;
    TDateTimeParts date_;
};

// Fixed-width pieces of a time text, written at p; each returns the end.
char* Put2(char* p, int value) {
    if (value < 0 || value > 99) value = 0;
    p[0] = static_cast<char>('0' + value / 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
}

char* PutYear(char* p, int year) {
    if (year >= 0 && year <= 9999) return Put2(Put2(p, year / 100), year % 100);
    std::string y;
    AppendDigits(y, year, 4);
    std::memcpy(p, y.data(), y.size());
    return p + y.size();
}

// hh T nn T ss
char* PutTime(char* p, const TDateTimeParts& t, char separator) {
    p = Put2(p, t.Hour);
    *p++ = separator;
    p = Put2(p, t.Minute);
    *p++ = separator;
    return Put2(p, t.Second);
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
    for (const Step& step : steps_) {
        switch (step.field) {
            case Field::Literal: break;
            case Field::Day:
            case Field::Day2:
            case Field::DayName:
            case Field::DayLongName:
            case Field::Month:
            case Field::Month2:
            case Field::MonthName:
            case Field::MonthLongName:
            case Field::Year2:
            case Field::Year4: hasDate_ = true; break;
            case Field::Milli:
            case Field::Milli3: hasMilli_ = hasTime_ = true; break;
            default: hasTime_ = true;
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
    // The text stays the same for a whole day (date fields only) or second
    // (no milliseconds): the last one is kept.
    if (hasMilli_) return AppendFields(day, rest, out);
    const long long key = hasTime_ ? day * 86400 + rest / 1000 : day;
    if (!cached_ || key != cachedKey_) {
        cachedText_.clear();
        AppendFields(day, rest, cachedText_);
        cachedKey_ = key;
        cached_ = true;
    }
    out += cachedText_;
}

void TDateTimePicture::AppendFields(long long day, long long rest, std::string& out) const {
    const TDateTimeParts date =
        hasDate_ ? DecodeDateTime(static_cast<double>(day)) : TDateTimeParts{};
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

char* PutValueText(char* p, double value, char decimalSeparator) {
    if (value == 0) {
        *p = '0';
        return p + 1;
    }
    // Most values are short decimals: the fewest decimals (at most nine) whose
    // integer reads back as the value, written in fixed notation as %g
    // would (exponents -4 to 14).
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        double scale = 1;
        for (int k = 0; k <= 9; ++k, scale *= 10) {
            const double x = value * scale;
            if (std::fabs(x) >= 1e15) break;
            const double scaled =
                static_cast<double>(static_cast<long long>(x + (x < 0 ? -0.5 : 0.5)));
            // Only an integer within the rounding of x can read back as the
            // value: the division that proves it is done for that one only.
            if (std::fabs(x - scaled) > std::fabs(x) * 4.5e-16) continue;
            if (scaled / scale != value) continue;
            long long digits = static_cast<long long>(scaled);
            if (digits < 0) {
                *p++ = '-';
                digits = -digits;
            }
            char text[24];
            int n = 0;
            for (; digits != 0 || n <= k; digits /= 10)
                text[n++] = static_cast<char>('0' + digits % 10);
            while (n > k) *p++ = text[--n];
            if (k > 0) *p++ = decimalSeparator;
            while (n > 0) *p++ = text[--n];
            return p;
        }
    }
    char* const end = p + kValueTextRoom;
    auto result = std::to_chars(p, end, value);
    if (result.ec != std::errc()) {
        *p = '0';
        return p + 1;
    }
    // More than 15 significant digits need a text of at least 16 characters.
    if (result.ptr - p > 15) {
        int digits = 0;
        bool leading = true;
        for (const char* q = p; q != result.ptr && *q != 'e'; ++q) {
            if (*q < '0' || *q > '9' || (leading && *q == '0')) continue;
            leading = false;
            ++digits;
        }
        if (digits > 15) result = std::to_chars(p, end, value, std::chars_format::general, 15);
    }
    if (decimalSeparator != '.')
        for (char* q = p; q != result.ptr; ++q)
            if (*q == '.') *q = decimalSeparator;
    return result.ptr;
}
void AppendValueText(double value, char decimalSeparator, std::string& out) {
    char buffer[kValueTextRoom];
    out.append(buffer,
               static_cast<std::size_t>(PutValueText(buffer, value, decimalSeparator) - buffer));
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
    const auto series = [&](const std::string& station, const std::string& sensor,
                            const TChartSeries& points) {
        const std::string name = "," + station + "." + sensor + ",";
        TTimeDecoder decode;
        // The date text of the day of the last point.
        char dateText[24];
        std::size_t dateLength = 0;
        TDateTimeParts dateOf;
        for (std::size_t i = 0; i < points.Count(); ++i) {
            const TDateTimeParts t = decode(points.X(i));
            // Date and time, the name and the value: room for the longest.
            const std::size_t room = 32 + name.size() + kValueTextRoom + 2;
            const bool fits = room <= TSinkWriter::kCapacity;
            std::string line;
            if (!fits) line.resize(room);
            char* const start = fits ? out.Room(room) : line.data();
            if (t.Day != dateOf.Day || t.Month != dateOf.Month || t.Year != dateOf.Year) {
                char* d = Put2(dateText, t.Month);
                *d++ = forms.DateSeparator;
                d = Put2(d, t.Day);
                *d++ = forms.DateSeparator;
                d = PutYear(d, t.Year);
                *d++ = ' ';
                dateLength = static_cast<std::size_t>(d - dateText);
                dateOf = t;
            }
            std::memcpy(start, dateText, dateLength);
            char* p = PutTime(start + dateLength, t, forms.TimeSeparator);
            std::memcpy(p, name.data(), name.size());
            p = PutValueText(p + name.size(), points.Y(i), forms.DecimalSeparator);
            *p++ = '\r';
            *p++ = '\n';
            if (fits)
                out.Advance(p);
            else
                out.Put(start, static_cast<std::size_t>(p - start));
            if (!counter.Step()) return false;
        }
        return true;
    };
    if (!ForEachSeries(chart, series) || !counter.Done()) return false;
    out.Finish();
    return true;
}

bool WriteChartXml(const TChart& chart, TByteSink& sink, const TExportForms& forms,
                   const TExportProgress& progress) {
    TSinkWriter out(sink);
    out.Put("<?xml version=\"1.0\"?>\n<!--Exported data from QXDeduDevu-->\n");
    const std::size_t total = ExportPointCount(chart);
    TProgressCounter counter(progress, total);
    std::string timeText;
    std::string valueText;
    std::string point;
    const auto series = [&](const std::string& station, const std::string& sensor,
                            const TChartSeries& points) {
        // The station and sensor elements are the same for every point.
        std::string head = " <DATA>\n";
        AppendXmlElement(head, "STATION_ID", station);
        AppendXmlElement(head, "SENSORNAME", sensor);
        TTimeDecoder decode;
        for (std::size_t i = 0; i < points.Count(); ++i) {
            const TDateTimeParts t = decode(points.X(i));
            char text[64];
            char* p = PutYear(text, t.Year);
            *p++ = '-';
            p = Put2(p, t.Month);
            *p++ = '-';
            p = Put2(p, t.Day);
            *p++ = ' ';
            p = PutTime(p, t, forms.TimeSeparator);
            timeText.assign(text, static_cast<std::size_t>(p - text));
            valueText.clear();
            AppendValueText(points.Y(i), forms.DecimalSeparator, valueText);
            point = head;
            AppendXmlElement(point, "TIME_TAG", timeText);
            point += "  <SOURCE> </SOURCE>\n";
            AppendXmlElement(point, "VALUE", valueText);
            point += " </DATA>\n";
            out.Put(point);
            if (!counter.Step()) return false;
        }
        return true;
    };
    if (total == 0) {
        out.Put("<QX_DATA/>\n");
    } else {
        out.Put("<QX_DATA>\n");
        if (!ForEachSeries(chart, series)) return false;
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
    TDateTimePicture date(forms.ShortDateFormat);
    const TDateTimePicture time(forms.LongTimeFormat);
    std::string timeText;
    int row = 0;
    const auto label = [&writer](int r, int col, const std::string& text) {
        if (text.empty())
            writer.WriteCell(TBaseSave::kBlankCell, r, col, nullptr);
        else
            writer.WriteLabelCell(r, col, text);
    };
    const auto series = [&](const std::string& station, const std::string& sensor,
                            const TChartSeries& s) {
        for (std::size_t i = 0; i < s.Count(); ++i) {
            if (static_cast<std::size_t>(row) >= kXlsMaxRows) return true;
            timeText.clear();
            date.Append(s.X(i), timeText);
            timeText.push_back(' ');
            time.Append(s.X(i), timeText);
            label(row, 0, station);
            label(row, 1, sensor);
            label(row, 2, timeText);
            writer.WriteLabelCell(row, 3, " ");
            const double value = s.Y(i);
            writer.WriteCell(TBaseSave::kNumberCell, row, 4, &value);
            ++row;
            if (!counter.Step()) return false;
        }
        return true;
    };
    const bool complete = ForEachSeries(chart, series);
    if (rows) *rows = static_cast<std::size_t>(row);
    return complete && counter.Done();
}

}  // namespace qx
