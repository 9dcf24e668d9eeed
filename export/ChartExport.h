// A chart's points as export files: comma-separated log text, an XML
// document and a BIFF2 spreadsheet. Every point is a record of five fields,
// the same in every format: the station (the series title up to its first
// "."), the sensor (the rest of the title), the time (the point's X), the
// source (always one blank) and the value (the point's Y). Points go series
// by series in the chart's order and, within a series, in time order.
//
// Each exporter writes to a sink, reports progress every few thousand points
// and stops when the progress callback says so. Write failures raise
// EInOutError.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ByteSink.h"
#include "textscan/TimeScale.h"

namespace qx {

class TChart;
class TBIFF2;

// The regional forms the texts are written in.
struct TExportForms {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
    // Qt-style pictures of the spreadsheet's time column: short date, a
    // blank, long time.
    std::string ShortDateFormat = "MM/dd/yyyy";
    std::string LongTimeFormat = "HH:mm:ss";

    // The regional settings in force (textscan/Regional.h).
    static TExportForms FromRegional();
};

// A Qt-style date-time picture ("dd.MM.yyyy", "h:mm:ss AP"), compiled once
// and applied to many times: d dd ddd dddd M MM MMM MMMM yy yyyy h hh H HH
// m mm s ss z zzz AP ap A a, text in single quotes ('' is a quote), other
// characters copied. Names are English; a time zone ("t") is left out.
class TDateTimePicture {
public:
    explicit TDateTimePicture(std::string_view picture);
    // Appends the text of a date-time, rounded to the millisecond. The last
    // text is kept for the next date-time of the same day or second (not
    // thread-safe).
    void Append(TDateTime time, std::string& out) const;
    // The same text written at p, which has room for MaxLength characters;
    // returns the end. The days of the years 1 to 9999 are worked out by
    // integer arithmetic straight into p, others as Append does.
    char* Put(TDateTime time, char* p) const;
    // The same of a date-time split by SplitMilliseconds.
    char* Put(long long day, long long millisecond, char* p) const;
    std::size_t MaxLength() const { return maxLength_; }
    // A number that is the same for two split date-times whose texts are
    // the same by construction: the day, the second or the millisecond,
    // as fine as the fields go.
    long long TextKey(long long day, long long millisecond) const;
    // Whether every text is ASCII (the quoted and copied characters are).
    bool Ascii() const { return ascii_; }

    // A date-time rounded to the millisecond: whole days and the rest.
    static void SplitMilliseconds(TDateTime time, long long& day, long long& millisecond);

private:
    enum class Field : unsigned char {
        Literal,
        Day,
        Day2,
        DayName,
        DayLongName,
        Month,
        Month2,
        MonthName,
        MonthLongName,
        Year2,
        Year4,
        Hour,
        Hour2,
        Hour24,
        Hour24_2,
        Minute,
        Minute2,
        Second,
        Second2,
        Milli,
        Milli3,
        AmPmUpper,
        AmPmLower,
    };
    struct Step {
        Field field;
        std::string literal;
    };
    void AppendFields(long long day, long long millisecond, std::string& out) const;
    char* PutFields(long long day, long long millisecond, char* p) const;

    std::vector<Step> steps_;
    bool twelveHour_ = false;
    bool hasDate_ = false;
    bool hasTime_ = false;
    bool hasMilli_ = false;
    std::size_t maxLength_ = 0;
    bool ascii_ = true;
    mutable long long cachedKey_ = 0;
    mutable bool cached_ = false;
    mutable std::string cachedText_;
    // The same for Put.
    mutable long long putDay_ = 0;
    mutable bool putCached_ = false;
    mutable std::string putText_;
};

// The shortest text that reads back as the value, or its 15 significant
// digits when the shortest needs more; the given decimal separator.
void AppendValueText(double value, char decimalSeparator, std::string& out);
// The same written at p, which has room for kValueTextRoom characters;
// returns the end.
inline constexpr std::size_t kValueTextRoom = 32;
char* PutValueText(char* p, double value, char decimalSeparator);

// Station and sensor of a series title, scanned with "%s.%s": a title
// without "." is all station, with an empty sensor.
void SplitSeriesTitle(const std::string& title, std::string& station, std::string& sensor);

// The number of points of all series.
std::size_t ExportPointCount(const TChart& chart);

// Called every few thousand points with the points done and the points to
// do in all; false stops the export.
using TExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// One line per point, each ending in CR LF: "mm/dd/yyyy hh:nn:ss", ",", the
// station, ".", the sensor, ",", the value. No header. Returns false when
// stopped. The sink is completed (Finish) only when the export is.
bool WriteChartLog(const TChart& chart, TByteSink& sink, const TExportForms& forms,
                   const TExportProgress& progress = {});

// The XML document: the declaration, a comment, and the root "QX_DATA" with
// one "DATA" per point holding STATION_ID, SENSORNAME, TIME_TAG
// ("yyyy-mm-dd hh:nn:ss"), SOURCE and VALUE. The text is UTF-8, laid out as
// QDomDocument saves such a document with an indent of 1. Characters that
// XML cannot hold (control characters, bytes that are not UTF-8) become
// U+FFFD so the document is always well formed.
bool WriteChartXml(const TChart& chart, TByteSink& sink, const TExportForms& forms,
                   const TExportProgress& progress = {});

// The most rows a BIFF2 sheet holds.
inline constexpr std::size_t kXlsMaxRows = 65536;

// One row per point from row 0, at most kXlsMaxRows (later points are left
// out): label cells of the station, the sensor, the time (short date, blank,
// long time) and the source (a blank cell for an empty text), a number cell
// of the value. rows: the rows written. Returns false when stopped. The
// caller closes the writer.
bool WriteChartXls(const TChart& chart, TBIFF2& writer, const TExportForms& forms,
                   const TExportProgress& progress = {}, std::size_t* rows = nullptr);

}  // namespace qx
