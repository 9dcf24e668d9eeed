// Chart export files: 16 series of 100,000 points each (one hour, values of
// two decimals, as readings arrive).
//
// Export<Format>/subject: the exporter writes the file. Export<Format>/
// baseline: the same bytes, made beforehand, written to the same file in the
// same runs. The spreadsheet holds its first 65,536 rows; its items are rows,
// the others' points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "chart/Chart.h"
#include "export/ChartExport.h"
#include "export/WriteXls.h"

namespace qx {
namespace {

// 16 series of 100,000 points make 1,600,000 points for the text formats.
constexpr int kSeries = 16;
constexpr int kPoints = 100000;
constexpr double kStart = 46000;
// One hour expressed in days. Spread over kPoints steps, point 50,000 lands at kStart + 1/48.
constexpr double kHour = 1.0 / 24;

const TChart& BenchChart() {
    // Built once on the first call and shared by every benchmark, so all formats export the same
    // data.
    static const std::unique_ptr<TChart> chart = [] {
        auto c = std::make_unique<TChart>();
        // The fixed seed gives the same random walk in every run, with normally distributed steps
        // of spread 0.1.
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0, 0.1);
        for (int k = 0; k < kSeries; ++k) {
            TChartSeries& s = c->AddSeries("ST" + std::to_string(k) + ".SENSOR");
            s.Reserve(kPoints);
            // Series k starts its walk at 20 + k.
            double v = 20 + k;
            for (int i = 0; i < kPoints; ++i) {
                v += step(rng);
                // Rounding keeps two decimals: a walk value of 20.456 becomes round(2045.6) / 100
                // = 20.46.
                s.AddXY(kStart + kHour * i / kPoints, std::round(v * 100) / 100);
            }
        }
        return c;
    }();
    return *chart;
}

std::string FileName(const char* format) {
    // The subject and baseline of a format write the same path in the temporary directory.
    return (std::filesystem::temp_directory_path() / (std::string("qx_export_bench.") + format))
        .string();
}

enum Format { kLog, kXml, kXls };

// Writes the export of a format to a sink; returns the items.
std::size_t Export(Format format, TByteSink& sink) {
    const TChart& chart = BenchChart();
    // Log and XML count points through ExportPointCount; the spreadsheet returns early with the
    // row count its writer reports.
    if (format == kLog) WriteChartLog(chart, sink, {});
    if (format == kXml) WriteChartXml(chart, sink, {});
    if (format == kXls) {
        // The spreadsheet writes through a TBIFF2 writer over the sink, which is closed before the
        // rows are returned.
        TBIFF2 writer(sink);
        std::size_t rows = 0;
        WriteChartXls(chart, writer, {}, {}, &rows);
        writer.Close();
        return rows;
    }
    return ExportPointCount(chart);
}

void Subject(benchmark::State& state, Format format, const char* extension) {
    const std::string name = FileName(extension);
    std::size_t items = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Each timed iteration opens the file anew and exports into it; items keeps the last
        // iteration's count.
        TFileSink file(name);
        items = Export(format, file);
    }
    // The size is read from the file on disk after timing, and the file is then removed.
    bytes = std::filesystem::file_size(name);
    std::filesystem::remove(name);
    // Items processed are iterations times points (rows for the spreadsheet); MB is in decimal
    // megabytes.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void Baseline(benchmark::State& state, Format format, const char* extension) {
    std::string bytes;
    TStringSink memory(bytes);
    // The export runs once into memory before timing, so the loop measures only the writing of
    // those bytes.
    const std::size_t items = Export(format, memory);
    const std::string name = FileName(extension);
    for (auto _ : state) {
        TFileSink file(name);
        TSinkWriter out(file);
        // Chunks hold at most kCapacity bytes: 10 bytes with a capacity of 4 are written as 4, 4,
        // then 2.
        for (std::size_t at = 0; at < bytes.size(); at += TSinkWriter::kCapacity)
            out.Put(bytes.data() + at, std::min(TSinkWriter::kCapacity, bytes.size() - at));
        out.Finish();
    }
    std::filesystem::remove(name);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The subject and baseline of each format are registered next to each other and report in
// milliseconds.
BENCHMARK_CAPTURE(Subject, log, kLog, "log")
    ->Name("ExportLog/subject")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, log, kLog, "log")
    ->Name("ExportLog/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Subject, xls, kXls, "xls")
    ->Name("ExportXls/subject")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, xls, kXls, "xls")
    ->Name("ExportXls/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Subject, xml, kXml, "xml")
    ->Name("ExportXml/subject")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, xml, kXml, "xml")
    ->Name("ExportXml/baseline")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx
