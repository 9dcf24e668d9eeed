/*
 * A print preview's page navigator: four step buttons around a "Page n of m" label. Each button
 * adds a fixed delta to the current page, and SetPage clamps the result to 1..PageCount. After
 * every change, Refresh rewrites the label and enables or disables the buttons. PrintAllPages
 * opens one painter on the printer and draws each page through the preview panel's PaintOnPrinter.
 */
#include "chart/ChartPageNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QToolButton>

#include <algorithm>

#include "chart/ChartPreviewPanel.h"

namespace qx {

TChartPageNavigator::TChartPageNavigator(QWidget* parent)
    : QWidget(parent),
      first_(new QToolButton(this)),
      prior_(new QToolButton(this)),
      next_(new QToolButton(this)),
      last_(new QToolButton(this)),
      label_(new QLabel(this)) {
    setAccessibleName(QStringLiteral("Page navigator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const struct {
        QToolButton* button;
        const char* text;
        const char* name;
        // Added to the current page by the click; ±1000000 relies on SetPage's clamp to land on
        // the first or last page, e.g. page 1 of 1 plus 1000000 clamps to 1.
        int delta;
    } buttons[] = {{first_, "|<", "First page", -1000000},
                   {prior_, "<", "Previous page", -1},
                   {next_, ">", "Next page", 1},
                   {last_, ">|", "Last page", 1000000}};
    for (const auto& b : buttons) {
        b.button->setText(QString::fromLatin1(b.text));
        b.button->setAccessibleName(QString::fromLatin1(b.name));
        b.button->setToolTip(QString::fromLatin1(b.name));
        // Copied out of b so that the lambda does not refer to the array, which ends with the
        // constructor.
        const int delta = b.delta;
        connect(b.button, &QToolButton::clicked, this, [this, delta] { SetPage(page_ + delta); });
    }
    row->addWidget(first_);
    row->addWidget(prior_);
    row->addWidget(label_, 1, Qt::AlignCenter);
    row->addWidget(next_);
    row->addWidget(last_);
    // Without a chart the count and page are 0, so the label is empty and every button is
    // disabled.
    Refresh();
}

void TChartPageNavigator::SetChart(TChart* chart) {
    chart_ = chart;
    page_ = chart ? 1 : 0;
    Refresh();
    // Emitted even when the page stays 1, since the chart behind that page has changed.
    emit pageChanged(page_);
}

int TChartPageNavigator::PageCount() const {
    return chart_ ? 1 : 0;
}

void TChartPageNavigator::SetPage(int page) {
    const int count = PageCount();
    // With a chart, 0 or any out-of-range page becomes 1..count; without one, the page is always
    // 0.
    page = count == 0 ? 0 : std::clamp(page, 1, count);
    // No refresh or signal for a page already shown.
    if (page == page_) return;
    page_ = page;
    Refresh();
    emit pageChanged(page_);
}

void TChartPageNavigator::Refresh() {
    const int count = PageCount();
    label_->setText(count == 0 ? QString() : tr("Page %1 of %2").arg(page_).arg(count));
    // page_ > 1 and page_ < count are both false at page 0, so nothing is enabled without a chart.
    first_->setEnabled(page_ > 1);
    prior_->setEnabled(page_ > 1);
    next_->setEnabled(page_ < count);
    last_->setEnabled(page_ < count);
}

bool TChartPageNavigator::PrintAllPages(QPrinter& printer, QString* error) {
    if (!chart_) {
        if (error) *error = tr("There is no chart to print.");
        return false;
    }
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) *error = tr("Could not start printing.");
        return false;
    }
    for (int page = 1; page <= PageCount(); ++page) {
        // A new sheet only between pages, so no blank sheet comes first.
        if (page > 1) printer.newPage();
        TChartPreviewPanel::PaintOnPrinter(*chart_, painter, printer);
    }
    // Failures can surface only when the job ends, so both end() and the printer state are
    // checked.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error) *error = tr("The printer reported an error while printing.");
        return false;
    }
    return true;
}

}  // namespace qx
