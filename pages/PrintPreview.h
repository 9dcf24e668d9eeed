// The print preview window of a chart page: the chart as it will appear on
// the page of the chosen printer, with the printer, its setup and
// orientation, the margins in percent of the page, proportional margins,
// the print detail, and printing. The chart component draws the page and
// prints; this window drives it. Besides the system's printers, "Print to
// PDF file" is always offered: it asks for the file name when printing.
#pragma once

#include <QDialog>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <memory>

#include "chart/ChartPrint.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace qx {

class TChart;
class TChartPageNavigator;
class TChartPreviewPanel;

// What the preview asks of the system; tests put fakes in.
struct TPrinterSystem {
    // The names of the installed printers, and the default one's name.
    std::function<QStringList()> printerNames;
    std::function<QString()> defaultPrinter;
    // The printer setup dialog on printer; true when the operator chose OK.
    std::function<bool(QPrinter& printer, QWidget* parent)> setupDialog;
    // The file a PDF goes to; empty when the operator cancelled.
    std::function<QString(QWidget* parent)> askPdfFile;
    // Shows an error to the operator.
    std::function<void(QWidget* parent, const QString& text)> reportError;

    // The real ones: QPrinterInfo, QPageSetupDialog, QFileDialog, an error
    // box with OK.
    static TPrinterSystem Standard();
};

class TGraphPreview : public QDialog {
    Q_OBJECT

public:
    explicit TGraphPreview(QWidget* parent = nullptr,
                           TPrinterSystem system = TPrinterSystem::Standard());
    ~TGraphPreview() override;

    TPrinterSystem& Printers() { return system_; }
    // The chart to preview and the size it is shown at (its proportions
    // are what proportional margins keep). Set before the window shows.
    void SetChart(TChart* chart, QSizeF shownSize);

    // The caption of the entry that prints to a PDF file.
    static QString PdfEntry();
    // Whether the selected entry is the PDF file.
    bool PdfSelected() const;
    QPrinter& Printer() { return *printer_; }

    // The operator's commands (the controls call them).
    void BPrintClick();
    void BResetClick();
    void BSetupPrinterClick();
    void OrientationClick();

    QComboBox* CBPrinters = nullptr;
    QPushButton* BSetupPrinter = nullptr;
    QPushButton* BPrint = nullptr;
    QPushButton* BClose = nullptr;
    QGroupBox* Orientation = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QGroupBox* GBMargins = nullptr;
    // Each margin's edit and up/down buttons in one spin box, step 5.
    QSpinBox* SETopMa = nullptr;
    QSpinBox* SELeftMa = nullptr;
    QSpinBox* SEBotMa = nullptr;
    QSpinBox* SERightMa = nullptr;
    QPushButton* BReset = nullptr;
    QCheckBox* ShowMargins = nullptr;
    QGroupBox* GBDetail = nullptr;
    QSlider* Resolution = nullptr;
    QCheckBox* CBProp = nullptr;
    TChartPreviewPanel* TeePreviewPanel1 = nullptr;
    // Made when the window is first shown.
    TChartPageNavigator* Navigator = nullptr;

    // The margins Reset Margins goes back to.
    const TPrintMargins& OldMargins() const { return oldMargins_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillPrinters();
    void SelectTarget(int index);
    void OrientationFromPrinter();
    void ApplyProportionalMargins();
    void LoadMargins(const TPrintMargins& margins);
    void MarginChanged(TMarginSide side);
    void MarginsDragged(const TPrintMargins& margins, bool disableProportional);
    void CBPropClick();
    void UpdatePage();
    QSpinBox* Edit(TMarginSide side) const;

    TPrinterSystem system_;
    std::unique_ptr<QPrinter> printer_;
    QStringList printers_;
    TChart* chart_ = nullptr;
    QSizeF shownSize_;
    QVBoxLayout* left_ = nullptr;
    TPrintMargins oldMargins_;
    bool changingMargins_ = true;
    bool changingProp_ = false;
    bool filling_ = false;
    bool shown_ = false;
};

}  // namespace qx
