// The chart's own file (".tee"): the whole chart, its settings and its
// points, so a saved chart reopens exactly as it was. A versioned binary
// layout with a CRC-32 over its contents; docs/chart-file.md describes it.
// Plain C++: the reader refuses damaged files and files from elsewhere with
// a reason, and never trusts a length it has not checked against the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qx {

class TChart;

// The file name suffix, without the dot.
inline constexpr std::string_view kChartFileSuffix = "tee";
// The format version this program writes; it reads versions up to it.
inline constexpr std::uint32_t kChartFileVersion = 1;

// The file's bytes for a chart.
std::string WriteChartFile(const TChart& chart);

struct TChartFileResult {
    std::unique_ptr<TChart> chart;  // null when the file was refused
    std::string error;              // why, as the end of a sentence
};

// A new chart from a file's bytes, or the reason the bytes are refused
// ("it is not a chart file", "it is damaged (...)", ...).
TChartFileResult ReadChartFile(std::string_view bytes);

// CRC-32 (the ISO-HDLC one zip and PNG use).
std::uint32_t Crc32(std::string_view bytes);

}  // namespace qx
