/*
 * Shows a chart as it will come out on the page of a chosen printer or a PDF file, and prints it.
 * TPrinterSystem::Standard supplies the real printer list, setup dialog, file dialog and error box
 * as replaceable functions. The constructor builds the controls and connects them, but the chart's
 * settings, the printer list and the page navigator are loaded only on the first show, in
 * FormShow. The chosen printer flows through SelectTarget into the one QPrinter, whose page layout
 * the preview panel draws. Margins move between the spin boxes, the chart and the panel's drag
 * handles, and the flags filling_, changingMargins_ and changingProp_ stop these updates from
 * feeding back into each other.
 */
#include "pages/PrintPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "chart/Chart.h"
#include "chart/ChartPageNavigator.h"
#include "chart/ChartPreviewPanel.h"
#include "textscan/Diagnostics.h"

namespace qx {

namespace {

// The wait cursor for the life of the object, however it ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is refused, so each override cursor that is pushed is popped exactly once.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The order in which each margin spin box gets its valueChanged connection in the constructor.
constexpr TMarginSide kSides[] = {TMarginSide::Top, TMarginSide::Left, TMarginSide::Bottom,
                                  TMarginSide::Right};

}  // namespace

// Each member is a lambda over the Qt classes; tests swap in their own functions for any of them.
TPrinterSystem TPrinterSystem::Standard() {
    TPrinterSystem s;
    s.printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    s.defaultPrinter = [] { return QPrinterInfo::defaultPrinterName(); };
    s.setupDialog = [](QPrinter& printer, QWidget* parent) {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    // Returns the first chosen file, or an empty string when the dialog is cancelled or nothing
    // was chosen; the default suffix adds ".pdf" to a name typed without one.
    s.askPdfFile = [](QWidget* parent) {
        QFileDialog dialog(parent, QObject::tr("Print to PDF file"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QObject::tr("PDF files (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
    // A modal critical box with only OK; it returns once the operator closes it.
    s.reportError = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
                        parent);
        box.exec();
    };
    return s;
}

QString TGraphPreview::PdfEntry() {
    return QStringLiteral("Print to PDF file");
}

// The printer is made once here and kept for the dialog's life, so every target switch,
// orientation change and setup edit applies to the same QPrinter.
TGraphPreview::TGraphPreview(QWidget* parent, TPrinterSystem system)
    : QDialog(parent),
      system_(std::move(system)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("GraphPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setAccessibleName(QStringLiteral("Print Preview"));
    // In full page mode the printer's coordinates start at the paper's corner rather than at the
    // printable area.
    printer_->setFullPage(true);

    // Sets the object name always, and the accessible name only when one is given.
    auto named = [](QWidget* w, const char* name, const QString& accessible = {}) {
        w->setObjectName(QString::fromLatin1(name));
        if (!accessible.isEmpty()) w->setAccessibleName(accessible);
    };

    CBPrinters = new QComboBox(this);
    named(CBPrinters, "CBPrinters", QStringLiteral("Printer"));
    auto* printerLabel = new QLabel(QStringLiteral("P&rinter:"), this);
    printerLabel->setBuddy(CBPrinters);
    BSetupPrinter = new QPushButton(QStringLiteral("&Setup..."), this);
    named(BSetupPrinter, "BSetupPrinter");
    BPrint = new QPushButton(QStringLiteral("&Print"), this);
    named(BPrint, "BPrint");
    BClose = new QPushButton(QStringLiteral("Close"), this);
    named(BClose, "BClose");
    BClose->setDefault(true);  // Escape closes a dialog as well

    Orientation = new QGroupBox(QStringLiteral("Orien&tation:"), this);
    named(Orientation, "Orientation");
    rbPortrait = new QRadioButton(QStringLiteral("P&ortrait"), Orientation);
    rbLandscape = new QRadioButton(QStringLiteral("&Landscape"), Orientation);
    rbPortrait->setChecked(true);
    auto* orientationRow = new QHBoxLayout(Orientation);
    orientationRow->addWidget(rbPortrait);
    orientationRow->addWidget(rbLandscape);

    GBMargins = new QGroupBox(QStringLiteral("Margins (%)"), this);
    named(GBMargins, "GBMargins");
    auto* marginGrid = new QGridLayout(GBMargins);
    // Each row names the member to fill, its object name, its caption and its grid cell: Top and
    // Bottom share row 0 and Left and Right row 1, with the label in the given column and the spin
    // box one column to its right.
    const struct {
        QSpinBox** edit;
        const char* name;
        const char* caption;
        int row;
        int column;
    } edits[] = {{&SETopMa, "SETopMa", "Top", 0, 0},
                 {&SEBotMa, "SEBotMa", "Bottom", 0, 2},
                 {&SELeftMa, "SELeftMa", "Left", 1, 0},
                 {&SERightMa, "SERightMa", "Right", 1, 2}};
    for (const auto& e : edits) {
        auto* spin = new QSpinBox(GBMargins);
        named(spin, e.name, QString::fromLatin1(e.caption));
        // Percent of the page, from 0 to 100.
        spin->setRange(0, 100);
        spin->setSingleStep(5);
        spin->setValue(0);
        auto* label = new QLabel(QString::fromLatin1(e.caption) + QLatin1Char(':'), GBMargins);
        label->setBuddy(spin);
        marginGrid->addWidget(label, e.row, e.column);
        marginGrid->addWidget(spin, e.row, e.column + 1);
        *e.edit = spin;
    }
    BReset = new QPushButton(QStringLiteral("Reset &Margins"), GBMargins);
    named(BReset, "BReset");
    // Stays off until the margins differ from oldMargins_.
    BReset->setEnabled(false);
    ShowMargins = new QCheckBox(QStringLiteral("&View Margins"), GBMargins);
    named(ShowMargins, "ShowMargins");
    ShowMargins->setChecked(true);
    CBProp = new QCheckBox(QStringLiteral("Proport&ional"), GBMargins);
    named(CBProp, "CBProp");
    CBProp->setChecked(true);
    marginGrid->addWidget(CBProp, 2, 0, 1, 2);
    marginGrid->addWidget(ShowMargins, 2, 2, 1, 2);
    marginGrid->addWidget(BReset, 3, 0, 1, 4);

    GBDetail = new QGroupBox(QStringLiteral("Detail:"), this);
    named(GBDetail, "GBDetail");
    Resolution = new QSlider(Qt::Horizontal, GBDetail);
    named(Resolution, "Resolution", QStringLiteral("Detail"));
    Resolution->setRange(0, 100);
    Resolution->setTickPosition(QSlider::TicksBelow);
    Resolution->setTickInterval(10);
    Resolution->setSingleStep(2);
    Resolution->setPageStep(10);
    // Starts at 99, which the mapping below turns into a chart resolution of -1, until FormShow
    // loads the chart's own value.
    Resolution->setValue(99);
    auto* detail = new QGridLayout(GBDetail);
    detail->addWidget(Resolution, 0, 0, 1, 2);
    detail->addWidget(new QLabel(QStringLiteral("More"), GBDetail), 1, 0, Qt::AlignLeft);
    detail->addWidget(new QLabel(QStringLiteral("Normal"), GBDetail), 1, 1, Qt::AlignRight);

    TeePreviewPanel1 = new TChartPreviewPanel(this);
    named(TeePreviewPanel1, "TeePreviewPanel1");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BPrint);
    buttons->addWidget(BClose);
    left_ = new QVBoxLayout;
    left_->addWidget(printerLabel);
    left_->addWidget(CBPrinters);
    left_->addWidget(BSetupPrinter);
    left_->addWidget(Orientation);
    left_->addWidget(GBMargins);
    left_->addWidget(GBDetail);
    left_->addLayout(buttons);
    left_->addStretch(1);
    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left_);
    // The width is fixed from the controls added so far; the navigator that FormShow adds later
    // must fit inside it.
    leftPanel->setFixedWidth(leftPanel->sizeHint().width() + 20);
    auto* main = new QHBoxLayout(this);
    main->addWidget(leftPanel);
    main->addWidget(TeePreviewPanel1, 1);
    resize(900, 620);

    connect(BPrint, &QPushButton::clicked, this, &TGraphPreview::BPrintClick);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BReset, &QPushButton::clicked, this, &TGraphPreview::BResetClick);
    connect(BSetupPrinter, &QPushButton::clicked, this, &TGraphPreview::BSetupPrinterClick);
    connect(rbPortrait, &QRadioButton::clicked, this, &TGraphPreview::OrientationClick);
    connect(rbLandscape, &QRadioButton::clicked, this, &TGraphPreview::OrientationClick);
    // FillPrinters changes the index itself and calls SelectTarget on its own, so changes made
    // while filling or before the window shows are ignored. After a real choice, the new printer's
    // orientation is read back into the radio buttons and applied again, which also recomputes
    // proportional margins for the new page.
    connect(CBPrinters, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || !isVisible()) return;
        SelectTarget(index);
        OrientationFromPrinter();
        OrientationClick();
    });
    for (TMarginSide side : kSides)
        connect(Edit(side), &QSpinBox::valueChanged, this, [this, side] { MarginChanged(side); });
    connect(CBProp, &QCheckBox::toggled, this, &TGraphPreview::CBPropClick);
    connect(ShowMargins, &QCheckBox::toggled, TeePreviewPanel1,
            &TChartPreviewPanel::SetMarginsVisible);
    // Slider position p becomes chart resolution p - 100; for example, 80 gives -20, and the full
    // range gives -100 to 0.
    connect(Resolution, &QSlider::valueChanged, this, [this](int position) {
        if (!chart_) return;
        chart_->SetPrintResolution(position - 100);
        TeePreviewPanel1->update();
    });
    connect(TeePreviewPanel1, &TChartPreviewPanel::marginsChanged, this,
            &TGraphPreview::MarginsDragged);
}

TGraphPreview::~TGraphPreview() = default;

// FormShow reads the chart only on the first show, so a chart set afterwards gets no margins,
// resolution or navigator loaded.
void TGraphPreview::SetChart(TChart* chart, QSizeF shownSize) {
    chart_ = chart;
    shownSize_ = shownSize;
    TeePreviewPanel1->SetChart(chart);
}

bool TGraphPreview::PdfSelected() const {
    // The PDF entry is appended after the printers, so its index equals the printer count; with
    // printers A and B, index 2 is the PDF file.
    return CBPrinters->currentIndex() >= printers_.size();
}

QSpinBox* TGraphPreview::Edit(TMarginSide side) const {
    switch (side) {
        case TMarginSide::Left: return SELeftMa;
        case TMarginSide::Top: return SETopMa;
        case TMarginSide::Right: return SERightMa;
        case TMarginSide::Bottom: return SEBotMa;
    }
    // Reached only for a value outside the four sides.
    return SETopMa;
}

void TGraphPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setup runs on the first show only; later shows keep what the operator has changed.
    if (shown_) return;
    shown_ = true;
    try {
        FormShow();
    } catch (...) {
        LogCaught(diagnostics::Pages, "TGraphPreview::FormShow");
    }
}

void TGraphPreview::FormShow() {
    Navigator = new TChartPageNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    // Appended to the left column below its stretch, inside the fixed-width panel.
    left_->addWidget(Navigator);
    connect(Navigator, &TChartPageNavigator::pageChanged, TeePreviewPanel1,
            qOverload<>(&QWidget::update));

    FillPrinters();
    if (chart_) {
        // Without blocking, setting the box would run CBPropClick, which writes the value back to
        // the chart and recomputes the margins before they are loaded.
        CBProp->blockSignals(true);
        CBProp->setChecked(chart_->PrintProportional());
        CBProp->blockSignals(false);
        // The reverse of the slider mapping: a chart resolution of -20 puts the slider at 80.
        Resolution->setValue(chart_->PrintResolution() + 100);
        // Taken before ApplyProportionalMargins, which replaces it when the chart is proportional.
        oldMargins_ = chart_->PrintMargins();
        ApplyProportionalMargins();
        Navigator->SetChart(chart_);
    } else {
        // Without a chart there is nothing to print or measure, so every control that works on the
        // chart is switched off.
        CBProp->setEnabled(false);
        Resolution->setEnabled(false);
        GBMargins->setEnabled(false);
        BPrint->setEnabled(false);
    }
}

void TGraphPreview::FillPrinters() {
    // Clearing, filling and setting the index all fire the combo's index signal; filling_ makes
    // the handler ignore them.
    filling_ = true;
    printers_ = system_.printerNames ? system_.printerNames() : QStringList();
    CBPrinters->clear();
    CBPrinters->addItems(printers_);
    CBPrinters->addItem(PdfEntry());
    // The printer in use, else the default printer, else the first one;
    // without printers, the PDF file.
    int index = printer_->outputFormat() == QPrinter::NativeFormat
                    ? static_cast<int>(printers_.indexOf(printer_->printerName()))
                    : -1;
    if (index < 0 && system_.defaultPrinter)
        index = static_cast<int>(printers_.indexOf(system_.defaultPrinter()));
    if (index < 0) index = printers_.isEmpty() ? static_cast<int>(printers_.size()) : 0;
    CBPrinters->setCurrentIndex(index);
    filling_ = false;
    // Called directly because the signal was ignored while filling.
    SelectTarget(index);
    OrientationFromPrinter();
}

void TGraphPreview::SelectTarget(int index) {
    if (index >= 0 && index < printers_.size()) {
        // A file name left from a PDF would send the printer's pages there.
        printer_->setOutputFileName(QString());
        // Switching back to native format after a PDF also matters: setPrinterName applies to a
        // native printer.
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(printers_[index]);
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
    }
    // The printer setup belongs to a printer; the PDF page takes the
    // orientation chosen here.
    BSetupPrinter->setEnabled(!PdfSelected() && !printers_.isEmpty());
    Orientation->setEnabled(true);
    // BPrint is only turned on here, never off, and only when there is a chart to print.
    if (chart_) BPrint->setEnabled(true);
    UpdatePage();
}

// setChecked does not emit clicked, so this never runs OrientationClick and cannot loop.
void TGraphPreview::OrientationFromPrinter() {
    const bool landscape = printer_->pageLayout().orientation() == QPageLayout::Landscape;
    rbLandscape->setChecked(landscape);
    rbPortrait->setChecked(!landscape);
}

void TGraphPreview::UpdatePage() {
    TeePreviewPanel1->SetPageLayout(printer_->pageLayout());
}

// A new orientation changes the page's proportions, so the panel's page and any proportional
// margins are recomputed.
void TGraphPreview::OrientationClick() {
    printer_->setPageOrientation(rbLandscape->isChecked() ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
    UpdatePage();
    ApplyProportionalMargins();
}

void TGraphPreview::ApplyProportionalMargins() {
    if (!chart_) return;
    // The PDF file is always there to print to, so there is always a page
    // to work the margins out for.
    if (chart_->PrintProportional()) {
        // The full paper size in points, in the current orientation.
        const QSizeF page = printer_->pageLayout().fullRectPoints().size();
        const TPrintMargins m = ProportionalMargins(shownSize_.width(), shownSize_.height(),
                                                    page.width(), page.height());
        // Reset Margins then goes back to the proportional set.
        oldMargins_ = m;
        chart_->SetPrintMargins(m);
    }
    // Runs even when not proportional, so the spin boxes match the chart after any page change.
    LoadMargins(chart_->PrintMargins());
    TeePreviewPanel1->update();
}

void TGraphPreview::LoadMargins(const TPrintMargins& margins) {
    changingMargins_ = true;
    // The chart takes the new margins as a whole first: checked one edit
    // at a time against the old opposite margin, a valid set could be
    // refused (top 70 while the old bottom is still 40).
    if (chart_) chart_->SetPrintMargins(margins);
    // The edits show the margins the chart holds after the call, not the argument.
    const TPrintMargins m = chart_ ? chart_->PrintMargins() : margins;
    SELeftMa->setValue(m.left);
    SERightMa->setValue(m.right);
    SETopMa->setValue(m.top);
    SEBotMa->setValue(m.bottom);
    changingMargins_ = false;
}

void TGraphPreview::MarginChanged(TMarginSide side) {
    // Spin box changes made before the window shows, or with no chart, are ignored.
    if (!isVisible() || !chart_) return;
    QSpinBox* edit = Edit(side);
    TPrintMargins margins = chart_->PrintMargins();
    const int position = edit->value();
    // For example, top 70 against a bottom of 40 gives 110, so the top returns to its stored
    // value; the blocker stops that reset from running this handler again.
    if (position + MarginOf(margins, OppositeSide(side)) >= 100) {
        // Nothing of the page would be left: back to the margin it had.
        const QSignalBlocker block(edit);
        edit->setValue(MarginOf(margins, side));
        return;
    }
    SetMarginOf(margins, side, position);
    chart_->SetPrintMargins(margins);
    // While LoadMargins is filling the edits, the chart is updated but the proportional box and
    // the Reset button stay as they are.
    if (changingMargins_) return;
    TeePreviewPanel1->update();
    BReset->setEnabled(chart_->PrintMargins() != oldMargins_);
    // Typing a margin ends proportional mode: the toggle runs CBPropClick, which turns it off in
    // the chart and reloads the margins.
    CBProp->setChecked(false);
}

void TGraphPreview::MarginsDragged(const TPrintMargins& margins, bool disableProportional) {
    if (!chart_) return;
    // The panel's margins go through the chart first, and the edits show what it kept.
    LoadMargins(margins);
    BReset->setEnabled(chart_->PrintMargins() != oldMargins_);
    if (disableProportional) {
        chart_->SetPrintProportional(false);
        // The chart was set directly above, so CBPropClick is kept from setting it again and
        // recomputing.
        changingProp_ = true;
        CBProp->setChecked(false);
        changingProp_ = false;
    }
}

void TGraphPreview::CBPropClick() {
    if (changingProp_ || !chart_) return;
    // Checking the box recomputes the margins from the page; unchecking only reloads the chart's
    // current margins.
    chart_->SetPrintProportional(CBProp->isChecked());
    ApplyProportionalMargins();
}

void TGraphPreview::BResetClick() {
    if (!chart_) return;
    // oldMargins_ holds the chart's margins from the first show, or the last proportional set.
    LoadMargins(oldMargins_);
    TeePreviewPanel1->update();
    BReset->setEnabled(false);
}

void TGraphPreview::BSetupPrinterClick() {
    if (PdfSelected() || !system_.setupDialog) return;
    if (!system_.setupDialog(*printer_, this)) return;
    // The dialog may change the printer, paper or orientation, so the list, the target and the
    // radio buttons are refreshed from the printer, and then the margins.
    FillPrinters();
    ApplyProportionalMargins();
}

void TGraphPreview::BPrintClick() {
    if (!chart_) return;
    QString error;
    bool printed = false;
    try {
        if (PdfSelected()) {
            const QString file = system_.askPdfFile ? system_.askPdfFile(this) : QString();
            // A cancelled file dialog ends quietly, with no error shown.
            if (file.isEmpty()) return;
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(file);
        }
        // Set after the file dialog, and restored when the try block ends, even on an exception.
        const TWaitCursor wait;
        // With more than one page the navigator prints them all; otherwise the panel prints the
        // single page.
        printed = Navigator && Navigator->PageCount() > 1
                      ? Navigator->PrintAllPages(*printer_, &error)
                      : TeePreviewPanel1->Print(*printer_, &error);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TGraphPreview::BPrintClick");
        error = QStringLiteral("An unexpected error stopped the printing.");
    }
    // On failure the window stays open with the error shown; accept closes it only after a
    // successful print.
    if (!printed) {
        if (system_.reportError)
            system_.reportError(this, QStringLiteral("The chart was not printed. %1").arg(error));
        return;
    }
    accept();
}

}  // namespace qx
