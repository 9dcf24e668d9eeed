// A window that shows a saved chart file, read-only: the chart as it was
// saved, at the window's size.
#pragma once

#include <QWidget>

#include <memory>

namespace qx {

class TChart;
class TChartView;

class TChartViewer : public QWidget {
    Q_OBJECT

public:
    // A viewer of the chart, titled by the file it came from.
    TChartViewer(std::unique_ptr<TChart> chart, const QString& fileName, QWidget* parent = nullptr);
    ~TChartViewer() override;

    // Reads the file and shows it in a new window (deleted when closed);
    // null with the reason when the file is refused.
    static TChartViewer* Open(const QString& fileName, QWidget* parent, QString* error);

    TChartView* View() const { return view_; }

private:
    std::unique_ptr<TChart> chart_;
    TChartView* view_;
};

}  // namespace qx
