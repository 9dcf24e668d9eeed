/*
 * Turns the series of a chart into exported output: a comma-separated log and an XML document
 * written through a TSinkWriter, and BIFF2 worksheet rows written through a TBIFF2 writer. Each
 * writer walks the series with ForEachSeries, formats each point's date-time and value, and steps
 * a TProgressCounter whose callback can stop the export. Date-times are split into a day number
 * and a second or millisecond of that day. Integer calendar arithmetic handles the usual years,
 * and DecodeDateTime takes the rest. TDateTimePicture compiles a regional picture into steps and
 * keeps its last text, and values get the fewest decimals that read back, cached by bit pattern in
 * TValueTexts.
 */
#include "export/ChartExport.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/Chart.h"
#include "export/WriteXls.h"
#include "textscan/Regional.h"
#include "textscan/ScanFormatted.h"

namespace qx {
namespace {

// The progress callback is called once for every 4096 points, not once for each point.
constexpr std::size_t kProgressStep = 4096;

constexpr const char* kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// Writes value in decimal, with zeros after any sign up to width digits; for example, -7 with
// width 3 gives "-007". The negation is done in unsigned arithmetic, so the lowest long long has a
// magnitude that fits.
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

// Takes a fast path for 0 to 99, so 5 gives "05". Any other value goes through AppendDigits with
// width 2, so 123 gives "123" and -3 gives "-03".
void Append2(std::string& out, int value) {
    if (value >= 0 && value < 100) {
        out.push_back(static_cast<char>('0' + value / 10));
        out.push_back(static_cast<char>('0' + value % 10));
    } else {
        AppendDigits(out, value, 2);
    }
}

// The digit pairs "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
    // Entry i holds its tens digit at 2i and its units digit at 2i + 1, so offsets 84 and 85 hold
    // "42".
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The two digits of 0 to 99 at p; returns the end.
inline char* PutPair(char* p, unsigned long long value) {
    // value must be below 100. Exactly two bytes are copied, with no terminator after them.
    std::memcpy(p, &kDigitPairs[2 * value], 2);
    return p + 2;
}

// The width digits of value (below 10^width) at p; returns the end.
inline char* PutFixedDigits(char* p, unsigned long long value, int width) {
    // Fills from the end backwards, two digits at a time, and an odd width ends with one digit.
    // For example, 2024 with width 4 writes "24" and then "20", and 7 with width 3 writes "07" and
    // then "0", giving "007".
    char* const end = p + width;
    char* q = end;
    for (; width >= 2; width -= 2, value /= 100) PutPair(q -= 2, value % 100);
    if (width == 1) *--q = static_cast<char>('0' + value);
    return end;
}

constexpr unsigned long long kPowersOf10[10] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};

// The digits of value, without leading zeros, at p; returns the end.
inline char* PutDigits(char* p, unsigned long long value) {
    // Counts the digits first, so 305 gives width 3 and 0 gives width 1.
    int width = 1;
    for (unsigned long long v = value; v >= 10; v /= 10) ++width;
    return PutFixedDigits(p, value, width);
}

// A date-time rounded to the second as DecodeDateTime rounds it: whole days
// and the second of the day. False outside the years 1900 to 9999, which
// take DecodeDateTime's road.
inline bool SplitSecond(TDateTime time, long long& day, int& second) {
    // The test is written negated, so NaN also returns false and goes to DecodeDateTime: every
    // comparison with NaN is false.
    if (!(time >= 0 && time < 2958464.0)) return false;
    // time is not negative here, so the truncating cast gives the floor.
    day = static_cast<long long>(time);
    const double x = (time - static_cast<double>(day)) * 86400.0;
    // Rounded half away from zero. For x from 0.5 on, x + 0.5 is exact
    // wherever it comes near a whole number; below, the result is 0.
    long long s = x < 0.5 ? 0 : static_cast<long long>(x + 0.5);
    // A fraction that rounds up to a whole day becomes second 0 of the next day. For example,
    // 23:59:59.6 becomes 00:00:00 of the following day.
    if (s >= 86400) {
        s -= 86400;
        ++day;
    }
    second = static_cast<int>(s);
    return true;
}

// Year, month and day of a day number (0 is 1899-12-30), by integer
// arithmetic on the proleptic Gregorian calendar.
struct TCivilDate {
    int Year;
    unsigned Month;
    unsigned Day;
};
// Counts years from March, so the leap day falls last in its year, and the calendar repeats every
// 146097 days (400 years). Day 0 traces as z 693899, era 4, doe 109511, yoe 299, doy 304, mp 9, d
// 30, m 12 and y 1899, which gives 1899-12-30.
inline TCivilDate CivilFromDay(long long day) {
    // Days from 0000-03-01, in eras of 400 years.
    const long long z = day + 693899;
    // Integer division rounds towards zero. Subtracting 146096 first makes it round down for a
    // negative z, so doe stays in the range 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // mp counts months from March, so January and February (m of 1 and 2) lie in the next calendar
    // year and add one.
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), m, d};
}

// The days of the years 1 to 9999.
constexpr long long kFirstCivilDay = -693593;
constexpr long long kLastCivilDay = 2958465;

// DecodeDateTime by integer arithmetic for the years 1900 to 9999.
TDateTimeParts DecodeTime(TDateTime time) {
    long long day = 0;
    int second = 0;
    if (!SplitSecond(time, day, second)) return DecodeDateTime(time);
    const TCivilDate date = CivilFromDay(day);
    return {date.Year,
            static_cast<int>(date.Month),
            static_cast<int>(date.Day),
            second / 3600,
            second / 60 % 60,
            second % 60};
}

// value / 10^k for k of 0 to 9, each a division by a constant (which the
// compiler makes a multiplication).
inline unsigned long long DivideByPowerOf10(unsigned long long value, int k) {
    // Any k outside 1 to 9 returns value unchanged, which is the right result for k of 0.
    switch (k) {
        case 1: return value / 10;
        case 2: return value / 100;
        case 3: return value / 1000;
        case 4: return value / 10000;
        case 5: return value / 100000;
        case 6: return value / 1000000;
        case 7: return value / 10000000;
        case 8: return value / 100000000;
        case 9: return value / 1000000000;
        default: return value;
    }
}

// Fixed-width pieces of a time text, written at p; each returns the end.
char* Put2(char* p, int value) {
    // A value outside 0 to 99 is written as "00", never as a wider text, so the piece is always
    // two characters.
    if (value < 0 || value > 99) value = 0;
    return PutPair(p, static_cast<unsigned long long>(value));
}

char* PutYear(char* p, int year) {
    // Years 0 to 9999 are written as four digits, so 987 gives "0987". Any other year goes through
    // AppendDigits and is longer than four characters: -5 gives "-0005".
    if (year >= 0 && year <= 9999) return Put2(Put2(p, year / 100), year % 100);
    std::string y;
    AppendDigits(y, year, 4);
    std::memcpy(p, y.data(), y.size());
    return p + y.size();
}

// hh T nn T ss
char* PutTime(char* p, const TDateTimeParts& t, char separator) {
    // Each part has two digits, so 9:05:00 with ':' gives "09:05:00".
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
    // These two strings are reused for every series. SplitSeriesTitle clears them first, so no
    // series keeps the parts of the previous title.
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
    // Keeps a reference to the callback, which must outlive the counter. An empty callback never
    // stops the export.
    TProgressCounter(const TExportProgress& progress, std::size_t total)
        : progress_(progress), total_(total) {}
    // After each point; false to stop.
    bool Step() {
        ++done_;
        // With 10000 points, the callback is called at 4096 and 8192, and Done then reports 10000
        // of 10000.
        if (done_ % kProgressStep != 0 || !progress_) return true;
        return progress_(done_, total_);
    }
    // Reports completion as total of total. It returns false when the callback declines, and true
    // when there is no callback.
    bool Done() { return !progress_ || progress_(total_, total_); }

private:
    const TExportProgress& progress_;
    std::size_t total_;
    std::size_t done_ = 0;
};

// Text of an XML element, escaped as QDomDocument saves a text node; what
// XML cannot hold becomes U+FFFD.
void AppendXmlText(std::string& out, std::string_view text) {
    // Printable ASCII is copied except for three characters: '<' becomes "&lt;", '&' becomes
    // "&amp;", and '>' becomes "&gt;" only after "]]", because "]]>" may not appear in XML text.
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
        // Tab and newline are kept. A carriage return becomes a character reference, so a reader's
        // line-end normalisation keeps it a carriage return.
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
        // The other control characters below 0x20 are not allowed in XML 1.0.
        if (c < 0x20) {
            out += kReplacement;
            ++i;
            continue;
        }
        // A multi-byte sequence: copied when it is valid UTF-8 of a
        // character XML allows.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The lead byte gives the number of continuation bytes. A stray continuation byte or a
        // byte from 0xF8 up gets -1, and so does any sequence that runs past the end of the text.
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
        char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char d =
                static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (valid) {
            // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above 0x10FFFF,
            // surrogates, and U+FFFE and U+FFFF. An invalid sequence is replaced at its lead byte
            // only, and each of its continuation bytes, met next, gets its own replacement.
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

// Writes an element indented by two spaces, on its own line. For example, "VALUE" with "1.5" gives
// "  <VALUE>1.5</VALUE>\n".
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

// Copies five fields of the regional settings, so an export keeps its forms even if the settings
// change later.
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

// Parses the picture into steps, one for each field, and merges adjacent literal text into a
// single step.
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
        // For example, "'it''s'" gives the literal it's. An unclosed quote takes the rest of the
        // picture, and j then stops at the end, so i passes the end and the loop ends.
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
        // run counts the repeats of the same letter. A character with no field of its own becomes
        // a one-character literal, whatever its run.
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        auto field = [&](Field f, std::size_t used) {
            steps_.push_back({f, {}});
            i += used;
        };
        switch (c) {
            case 'd':
                // A run longer than four uses four letters, and the rest is parsed again. For
                // example, "ddddd" gives the long day name followed by Day.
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
                // "yyy" gives Year2 and then a literal y. A single y is plain text.
                if (run >= 4)
                    field(Field::Year4, 4);
                else if (run >= 2)
                    field(Field::Year2, 2);
                else
                    literal("y"), ++i;
                break;
            // Two or more letters give the two-digit form and use two letters, so "hhh" gives
            // Hour2 followed by Hour.
            case 'h': field(run >= 2 ? Field::Hour2 : Field::Hour, run >= 2 ? 2 : 1); break;
            case 'H': field(run >= 2 ? Field::Hour24_2 : Field::Hour24, run >= 2 ? 2 : 1); break;
            case 'm': field(run >= 2 ? Field::Minute2 : Field::Minute, run >= 2 ? 2 : 1); break;
            case 's': field(run >= 2 ? Field::Second2 : Field::Second, run >= 2 ? 2 : 1); break;
            // "zz" gives Milli twice, because only a run of three or more uses three letters.
            case 'z': field(run >= 3 ? Field::Milli3 : Field::Milli, run >= 3 ? 3 : 1); break;
            // 't' is dropped, whatever the length of its run.
            case 't': i += run; break;
            case 'A':
            // "ap" or "AP" uses two letters, and any other letter after 'a' or 'A' is left to be
            // parsed on its own. Any am/pm field makes the h fields show 1 to 12. H fields keep 0
            // to 23.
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
    // Date fields set hasDate_. Millisecond fields set both hasMilli_ and hasTime_. Hour, minute,
    // second and am/pm fields set hasTime_.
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
        // Names are at most 9 characters, years 4 (DecodeDateTime keeps to
        // the years 1 to 9999), milliseconds 3 and other numbers 2.
        for (const char c : step.literal)
            if (static_cast<unsigned char>(c) >= 0x80) ascii_ = false;
        // For example, "dd/MM/yyyy" gives 2 + 1 + 2 + 1 + 4 = 10. Only literal bytes can clear
        // ascii_, because the field texts are all ASCII.
        switch (step.field) {
            case Field::Literal: maxLength_ += step.literal.size(); break;
            case Field::DayLongName:
            case Field::MonthLongName: maxLength_ += 9; break;
            case Field::Year4:
            case Field::Milli:
            case Field::Milli3:
            case Field::DayName:
            case Field::MonthName: maxLength_ += 4; break;
            default: maxLength_ += 2;
        }
    }
}

// Rounds to the millisecond, then writes at p, which needs room for MaxLength characters.
char* TDateTimePicture::Put(TDateTime time, char* p) const {
    long long day = 0;
    long long rest = 0;
    SplitMilliseconds(time, day, rest);
    return Put(day, rest, p);
}

// Time fields change the text within a day, so only a date-only picture keeps its last text, keyed
// by the day number.
char* TDateTimePicture::Put(long long day, long long rest, char* p) const {
    if (hasTime_) return PutFields(day, rest, p);
    // Without time fields the text is the same all day: the last is kept.
    if (!putCached_ || day != putDay_) {
        // The string is first sized to maxLength_ so that PutFields has room, then cut to what
        // PutFields wrote.
        putText_.resize(maxLength_);
        putText_.resize(
            static_cast<std::size_t>(PutFields(day, rest, putText_.data()) - putText_.data()));
        putDay_ = day;
        putCached_ = true;
    }
    std::memcpy(p, putText_.data(), putText_.size());
    return p + putText_.size();
}

char* TDateTimePicture::PutFields(long long day, long long rest, char* p) const {
    // Days outside the years 1 to 9999 have no integer calendar. AppendFields builds the text
    // through DecodeDateTime, and that text is copied.
    if (day < kFirstCivilDay || day > kLastCivilDay) {
        std::string text;
        AppendFields(day, rest, text);
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    // Without date fields, the calendar is not computed. The placeholder date is never written,
    // because no step reads it.
    const TCivilDate date = hasDate_ ? CivilFromDay(day) : TCivilDate{0, 1, 1};
    const auto hour = static_cast<unsigned>(rest / 3600000);
    const auto minute = static_cast<unsigned>(rest / 60000 % 60);
    const auto second = static_cast<unsigned>(rest / 1000 % 60);
    const auto milli = static_cast<unsigned>(rest % 1000);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const unsigned hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const unsigned shownHour = twelveHour_ ? hour12 : hour;
    // ISO weekday less one: day 0 was a Saturday.
    const auto weekday = [day] { return static_cast<std::size_t>(((day % 7) + 12) % 7); };
    const auto put = [&p](const char* text, std::size_t size) {
        std::memcpy(p, text, size);
        p += size;
    };
    for (const Step& step : steps_) {
        switch (step.field) {
            case Field::Literal:
                // A one-character literal, as most separators are, is stored without a memcpy
                // call.
                if (step.literal.size() == 1)
                    *p++ = step.literal[0];
                else
                    put(step.literal.data(), step.literal.size());
                break;
            case Field::Day: p = PutDigits(p, date.Day); break;
            case Field::Day2: p = PutPair(p, date.Day); break;
            case Field::DayName: put(kDayNames[weekday()], 3); break;
            case Field::DayLongName:
                put(kDayNames[weekday()], std::strlen(kDayNames[weekday()]));
                break;
            case Field::Month: p = PutDigits(p, date.Month); break;
            case Field::Month2: p = PutPair(p, date.Month); break;
            // Here Month comes from CivilFromDay and is 1 to 12, so Month - 1 indexes the table.
            case Field::MonthName: put(kMonthNames[date.Month - 1], 3); break;
            case Field::MonthLongName:
                put(kMonthNames[date.Month - 1], std::strlen(kMonthNames[date.Month - 1]));
                break;
            case Field::Year2: p = PutPair(p, static_cast<unsigned>(date.Year % 100)); break;
            case Field::Year4: p = PutFixedDigits(p, static_cast<unsigned>(date.Year), 4); break;
            case Field::Hour: p = PutDigits(p, shownHour); break;
            case Field::Hour2: p = PutPair(p, shownHour); break;
            case Field::Hour24: p = PutDigits(p, hour); break;
            case Field::Hour24_2: p = PutPair(p, hour); break;
            case Field::Minute: p = PutDigits(p, minute); break;
            case Field::Minute2: p = PutPair(p, minute); break;
            case Field::Second: p = PutDigits(p, second); break;
            case Field::Second2: p = PutPair(p, second); break;
            case Field::Milli: p = PutDigits(p, milli); break;
            case Field::Milli3: p = PutFixedDigits(p, milli, 3); break;
            case Field::AmPmUpper: put(hour < 12 ? "AM" : "PM", 2); break;
            case Field::AmPmLower: put(hour < 12 ? "am" : "pm", 2); break;
        }
    }
    return p;
}

// A time that is not finite, or too large for long long milliseconds, gives 0 ms, which is day 0
// at 00:00:00. The rounding adds one from a fraction of +0.5 and takes one away from a fraction of
// -0.5.
void TDateTimePicture::SplitMilliseconds(TDateTime time, long long& day, long long& rest) {
    constexpr long long kDayMs = 86400000;
    const double scaled = time * static_cast<double>(kDayMs);
    long long ms = 0;
    if (std::isfinite(scaled) && std::fabs(scaled) < 9e18) {
        // Rounded half away from zero; scaled less its whole part is exact.
        ms = static_cast<long long>(scaled);
        // Without branches: a fraction is as often above a half as below.
        const double fraction = scaled - static_cast<double>(ms);
        ms += static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
    }
    // C++ division truncates towards zero, so a negative remainder is moved into the day before.
    // For example, -1 ms becomes day -1 with rest 86399999.
    day = ms / kDayMs;
    rest = ms % kDayMs;
    if (rest < 0) {
        rest += kDayMs;
        --day;
    }
}

// The key changes whenever the text can change: each millisecond, each second, or each day. For
// example, day 2 at 5000 ms with a seconds picture gives 2 * 86400 + 5 = 172805.
long long TDateTimePicture::TextKey(long long day, long long millisecond) const {
    if (hasMilli_) return day * 86400000 + millisecond;
    return hasTime_ ? day * 86400 + millisecond / 1000 : day;
}

// Pictures with milliseconds bypass the cache, since their text changes every millisecond.
void TDateTimePicture::Append(TDateTime time, std::string& out) const {
    long long day = 0;
    long long rest = 0;
    SplitMilliseconds(time, day, rest);
    // The text stays the same for a whole day (date fields only) or second
    // (no milliseconds): the last one is kept.
    if (hasMilli_) return AppendFields(day, rest, out);
    const long long key = TextKey(day, rest);
    if (!cached_ || key != cachedKey_) {
        cachedText_.clear();
        AppendFields(day, rest, cachedText_);
        cachedKey_ = key;
        cached_ = true;
    }
    out += cachedText_;
}

// The general path works for any day: the date comes from DecodeDateTime, and DayOfTheWeek less
// one indexes kDayNames, which starts at Monday.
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
            // (Month + 11) % 12 maps months 1 to 12 onto the table indexes 0 to 11.
            case Field::MonthName: out.append(kMonthNames[(date.Month + 11) % 12], 3); break;
            case Field::MonthLongName: out += kMonthNames[(date.Month + 11) % 12]; break;
            // Keeps the two digits from going negative for years before 0, so -5 gives 95.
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

// The value as a fixed text of k decimals, k its digits without the sign.
inline char* PutFixed(char* p, bool negative, unsigned long long digits, int k,
                      char decimalSeparator) {
    *p = '-';
    // The '-' is always written, and it is kept only when p moves past it, which happens when
    // negative is true.
    p += negative;
    // For example, digits 12345 with k of 2 give a whole part of 123 and the text "123.45".
    const unsigned long long whole = DivideByPowerOf10(digits, k);
    p = PutDigits(p, whole);
    if (k > 0) {
        *p++ = decimalSeparator;
        // The fraction is padded with zeros to k digits, so 1005 with k of 3 gives "1.005".
        p = PutFixedDigits(p, digits - whole * kPowersOf10[k], k);
    }
    return p;
}

// Both +0 and -0 compare equal to 0 and give "0".
char* PutValueText(char* p, double value, char decimalSeparator) {
    if (value == 0) {
        *p = '0';
        return p + 1;
    }
    const double magnitude = std::fabs(value);
    // Most values are short decimals: the fewest decimals (at most nine) whose
    // integer reads back as the value, written in fixed notation as %g
    // would (exponents -4 to 14).
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        double scale = 1;
        // For example, 0.1 fails at k of 0 (0 is far from 0.1). At k of 1, x is exactly 1.0, and
        // 1.0 / 10 == 0.1, so the text is "0.1".
        for (int k = 0; k <= 9; ++k, scale *= 10) {
            const double x = value * scale;
            if (std::fabs(x) >= 1e15) break;
            // The integer nearest x (|x| < 2^51): adding and taking away
            // 1.5 * 2^52 drops the fraction with rounding to nearest. A tie
            // of .5 is never within the rounding below, however it goes.
            constexpr double kRound = 6755399441055744.0;
            const double scaled = (x + kRound) - kRound;
            // Only an integer within the rounding of x can read back as the
            // value: the division that proves it is done for that one only.
            if (std::fabs(x - scaled) > std::fabs(x) * 4.5e-16) continue;
            // An integer that only comes near x is not enough: the division has to give back
            // exactly the same double.
            if (scaled / scale != value) continue;
            const auto n = static_cast<long long>(scaled);
            return PutFixed(p, n < 0, static_cast<unsigned long long>(n < 0 ? -n : n), k,
                            decimalSeparator);
        }
    }
    // Any other value is written by std::to_chars as its shortest text that reads back, in fixed
    // or exponent form, within kValueTextRoom characters.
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
    // to_chars always writes '.', so the point is replaced afterwards by the regional decimal
    // separator.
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

// The title is scanned as "%s.%s" into a station part and a sensor part, and both strings are
// cleared first, so no earlier contents are kept.
void SplitSeriesTitle(const std::string& title, std::string& station, std::string& sensor) {
    station.clear();
    sensor.clear();
    ScanText(title, "%s.%s", station, sensor);
}

namespace {

// The texts of the values last written: readings are quantised, so the same
// values come again and again, and a text is made once for many lines.
class TValueTexts {
public:
    // Every entry starts as the text of +0.
    explicit TValueTexts(char decimalSeparator) : decimalSeparator_(decimalSeparator) {
        for (Entry& e : entries_) e = {0, 1, "0"};
    }
    // The value's text at p, with room for kValueTextRoom characters;
    // returns its end.
    char* Put(char* p, double value) {
        // The value's bit pattern is the key, so +0 and -0 have separate entries. After the
        // multiplication, the top kIndexBits bits pick one of 2048 entries, and a different value
        // that lands there replaces the entry.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Entry& e = entries_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kIndexBits)];
        if (e.bits != bits) {
            char text[kValueTextRoom];
            const auto length =
                static_cast<std::size_t>(PutValueText(text, value, decimalSeparator_) - text);
            // A text longer than the 23 bytes of an entry is written straight to p and never kept.
            if (length > sizeof e.text) {
                std::memcpy(p, text, length);
                return p + length;
            }
            std::memcpy(e.text, text, sizeof e.text);
            e.length = static_cast<std::uint8_t>(length);
            e.bits = bits;
        }
        // All 23 bytes are copied as one fixed run, but p moves only by the real length, so the
        // bytes past it are written over by whatever comes next.
        std::memcpy(p, e.text, sizeof e.text);
        return p + e.length;
    }

private:
    static constexpr int kIndexBits = 11;
    struct Entry {
        std::uint64_t bits;
        std::uint8_t length;
        char text[23];
    };
    std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << kIndexBits);
    char decimalSeparator_;
};

}  // namespace

// Sums the point counts of all series. The log and XML exports use this total for progress, and
// the XLS export uses it capped at kXlsMaxRows.
std::size_t ExportPointCount(const TChart& chart) {
    std::size_t total = 0;
    for (int k = 0; k < chart.SeriesCount(); ++k) total += chart.Series(k).Count();
    return total;
}

// Writes one line for each point: the date and time as "mm/dd/yyyy hh:nn:ss" with the regional
// separators, then ",station.sensor,", then the value and "\r\n". When the callback stops the
// export, it returns false without Finish, so the bytes still collected are never handed to the
// sink.
bool WriteChartLog(const TChart& chart, TByteSink& sink, const TExportForms& forms,
                   const TExportProgress& progress) {
    TSinkWriter out(sink);
    TProgressCounter counter(progress, ExportPointCount(chart));
    TValueTexts valueTexts(forms.DecimalSeparator);
    const auto series = [&](const std::string& station, const std::string& sensor,
                            const TChartSeries& points) {
        // For example, station S1 and sensor T give ",S1.T,".
        const std::string name = "," + station + "." + sensor + ",";
        // A short name is copied as a fixed run of bytes from a padded copy.
        constexpr std::size_t kShortName = 48;
        // The zero padding lets a short name be copied as a fixed 48 bytes. p then moves by
        // name.size() only, so the value is written over the padding.
        char shortName[kShortName] = {};
        const bool isShort = name.size() <= kShortName;
        if (isShort) std::memcpy(shortName, name.data(), name.size());
        // The date and time text of the second of the last point
        // ("mm/dd/yyyy hh:nn:ss"), kept while points share the second, with
        // room to be copied as a fixed run of 32 bytes.
        char stamp[48] = {};
        std::size_t stampLength = 0;
        long long stampKey = -1;
        // Date and time, the name and the value: room for the longest.
        const std::size_t room = 48 + (isShort ? kShortName : name.size()) + kValueTextRoom + 2;
        // A line that fits is built in place in the writer's buffer through Room and Advance. A
        // longer line is built in line and copied in through Put.
        const bool fits = room <= TSinkWriter::kCapacity;
        std::string line;
        if (!fits) line.resize(room);
        for (std::size_t i = 0; i < points.Count(); ++i) {
            const double x = points.X(i);
            long long day = 0;
            int second = 0;
            // The fallback path sets stampKey to -1, so the next point in range builds its text
            // again.
            if (!SplitSecond(x, day, second)) {
                // Outside the usual years: the fields as DecodeDateTime has them.
                const TDateTimeParts t = DecodeDateTime(x);
                char* d = Put2(stamp, t.Month);
                *d++ = forms.DateSeparator;
                d = Put2(d, t.Day);
                *d++ = forms.DateSeparator;
                d = PutYear(d, t.Year);
                *d++ = ' ';
                d = PutTime(d, t, forms.TimeSeparator);
                stampLength = static_cast<std::size_t>(d - stamp);
                stampKey = -1;
            } else if (const long long key = day * 86400 + second; key != stampKey) {
                const TCivilDate date = CivilFromDay(day);
                char* d = PutPair(stamp, date.Month);
                *d++ = forms.DateSeparator;
                d = PutPair(d, date.Day);
                *d++ = forms.DateSeparator;
                d = PutFixedDigits(d, static_cast<unsigned>(date.Year), 4);
                *d++ = ' ';
                const auto seconds = static_cast<unsigned>(second);
                // Remainders are taken by subtraction: 3661 seconds gives 61 minutes and 1 hour,
                // and so "01:01:01".
                const unsigned minutes = seconds / 60;
                const unsigned hours = minutes / 60;
                d = PutPair(d, hours);
                *d++ = forms.TimeSeparator;
                d = PutPair(d, minutes - hours * 60);
                *d++ = forms.TimeSeparator;
                d = PutPair(d, seconds - minutes * 60);
                stampLength = static_cast<std::size_t>(d - stamp);
                stampKey = key;
            }
            char* const start = fits ? out.Room(room) : line.data();
            // The usual text of 19 characters sits inside the fixed first 32 bytes, and the zero
            // tail it copies is written over. Only a longer text, from the fallback path, copies
            // more.
            std::memcpy(start, stamp, 32);
            if (stampLength > 32) std::memcpy(start + 32, stamp + 32, stampLength - 32);
            char* p = start + stampLength;
            if (isShort)
                std::memcpy(p, shortName, kShortName);
            else
                std::memcpy(p, name.data(), name.size());
            p = valueTexts.Put(p + name.size(), points.Y(i));
            *p++ = '\r';
            *p++ = '\n';
            // Advance commits the line built in the buffer, and Put copies the separate line.
            if (fits)
                out.Advance(p);
            else
                out.Put(start, static_cast<std::size_t>(p - start));
            if (!counter.Step()) return false;
        }
        return true;
    };
    // ForEachSeries stops at the first series that returns false, and Done is called only after
    // every series is complete.
    if (!ForEachSeries(chart, series) || !counter.Done()) return false;
    out.Finish();
    return true;
}

// Writes one DATA element for each point, holding the station, the sensor, a TIME_TAG of
// "yyyy-mm-dd hh:nn:ss", an empty SOURCE and the VALUE. The date always uses '-', and the time
// uses the regional separator.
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
        for (std::size_t i = 0; i < points.Count(); ++i) {
            // DecodeTime rounds to the second, so 23:59:59.6 is tagged with the next day at
            // 00:00:00.
            const TDateTimeParts t = DecodeTime(points.X(i));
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
    // With no points, the root is written as one empty element.
    if (total == 0) {
        out.Put("<QX_DATA/>\n");
    } else {
        out.Put("<QX_DATA>\n");
        // When the export is stopped, it returns without the closing tag and without Finish.
        if (!ForEachSeries(chart, series)) return false;
        out.Put("</QX_DATA>\n");
    }
    if (!counter.Done()) return false;
    out.Finish();
    return true;
}

// Writes one row for each point, up to kXlsMaxRows rows, in five columns: station, sensor, the
// date and time text, a single space, and the value. The date part of that text uses
// ShortDateFormat and the time part uses LongTimeFormat, with one space between them. rows, when
// given, receives the number of rows written, even when the export is stopped.
bool WriteChartXls(const TChart& chart, TBIFF2& writer, const TExportForms& forms,
                   const TExportProgress& progress, std::size_t* rows) {
    const std::size_t points = ExportPointCount(chart);
    TProgressCounter counter(progress, points < kXlsMaxRows ? points : kXlsMaxRows);
    const TDateTimePicture date(forms.ShortDateFormat);
    const TDateTimePicture time(forms.LongTimeFormat);
    // Room for the longest date text, the space and the longest time text.
    std::string timeText(date.MaxLength() + 1 + time.MaxLength(), '\0');
    // The pictures' literal text decides whether the whole date and time text is ASCII.
    const bool asciiTime = date.Ascii() && time.Ascii();
    std::size_t textSize = 0;
    bool keyed = false;
    long long lastDateKey = 0;
    long long lastTimeKey = 0;
    int row = 0;
    // The label bytes of the station and the sensor, converted once a series.
    char stationBytes[255];
    char sensorBytes[255];
    // An empty station or sensor is written as a blank cell instead of an empty label.
    const auto label = [&writer](int r, int col, const char* bytes, std::size_t size) {
        if (size == 0)
            writer.WriteCell(TBaseSave::kBlankCell, r, col, nullptr);
        else
            writer.WriteLabelBytes(r, col, bytes, size);
    };
    const auto series = [&](const std::string& station, const std::string& sensor,
                            const TChartSeries& s) {
        const std::size_t stationSize = LabelBytes(station, stationBytes);
        const std::size_t sensorSize = LabelBytes(sensor, sensorBytes);
        for (std::size_t i = 0; i < s.Count(); ++i) {
            // Once the limit is reached, every later series returns at its first point without
            // stepping the counter. Progress then reaches its capped total through Done.
            if (static_cast<std::size_t>(row) >= kXlsMaxRows) return true;
            long long day = 0;
            long long millisecond = 0;
            TDateTimePicture::SplitMilliseconds(s.X(i), day, millisecond);
            // Points come many to a second: the text of the last one is kept.
            char* const text = timeText.data();
            const long long dateKey = date.TextKey(day, millisecond);
            const long long timeKey = time.TextKey(day, millisecond);
            // The text is built again only when the date key or the time key changes. keyed forces
            // a build for the first point.
            if (!keyed || dateKey != lastDateKey || timeKey != lastTimeKey) {
                char* p = date.Put(day, millisecond, text);
                *p++ = ' ';
                p = time.Put(day, millisecond, p);
                textSize = static_cast<std::size_t>(p - text);
                lastDateKey = dateKey;
                lastTimeKey = timeKey;
                keyed = true;
            }
            label(row, 0, stationBytes, stationSize);
            label(row, 1, sensorBytes, sensorSize);
            // ASCII is its own label (LabelBytes only cuts it after 255).
            if (asciiTime)
                writer.WriteLabelBytes(row, 2, text, textSize);
            else
                writer.WriteLabelCell(row, 2, std::string_view(text, textSize));
            writer.WriteLabelBytes(row, 3, " ", 1);
            writer.WriteNumberCell(row, 4, s.Y(i));
            ++row;
            if (!counter.Step()) return false;
        }
        return true;
    };
    const bool complete = ForEachSeries(chart, series);
    // Set before the result is known, so a stopped export also reports its rows.
    if (rows) *rows = static_cast<std::size_t>(row);
    // Done is only called when every series completed, because the && stops at a false first
    // operand.
    return complete && counter.Done();
}

}  // namespace qx
