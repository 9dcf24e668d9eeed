// The page navigator of a print preview: first, previous, next and last
// page buttons and "Page n of m". A time chart prints on one page, so the
// buttons are there for charts that span more.
#pragma once

#include <QWidget>

class QLabel;
class QPrinter;
class QToolButton;

namespace qx {

class TChart;

class TChartPageNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TChartPageNavigator(QWidget* parent = nullptr);

    void SetChart(TChart* chart);
    // Pages of the chart: 1 with a chart, 0 without.
    int PageCount() const;
    // 1-based; 0 without a chart.
    int Page() const { return page_; }
    void SetPage(int page);

    // Prints every page of the chart; false with the reason in error.
    bool PrintAllPages(QPrinter& printer, QString* error = nullptr);

signals:
    void pageChanged(int page);

private:
    void Refresh();

    TChart* chart_ = nullptr;
    int page_ = 0;
    QToolButton* first_;
    QToolButton* prior_;
    QToolButton* next_;
    QToolButton* last_;
    QLabel* label_;
};

}  // namespace qx
