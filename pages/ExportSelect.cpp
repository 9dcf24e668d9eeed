/*
 * Builds the chart page's Export dialog: a format list, a destination list and OK/Cancel buttons
 * that accept or reject. The dialog keeps no choices; the page sets both lists' indexes before
 * running it and reads them back after OK.
 */
#include "pages/ExportSelect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

TfrmExport::TfrmExport(QWidget* parent)
    // A fixed dialog with a title and no system buttons.
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export"));
    setAccessibleName(QStringLiteral("Export"));

    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    cboFormat->setAccessibleName(QStringLiteral("Format"));
    // The item order is the page's format number (0 XML, 1 log, 2 spreadsheet); reordering items
    // changes which file is written.
    cboFormat->addItems({QStringLiteral("XML Files (XML)"), QStringLiteral("Log Files (LOG)"),
                         QStringLiteral("Excel File (XLS)")});
    cboDest = new QComboBox(this);
    cboDest->setObjectName(QStringLiteral("cboDest"));
    cboDest->setAccessibleName(QStringLiteral("Destination"));
    // The only destination, index 0; the page exports only when index 0 is chosen.
    cboDest->addItem(QStringLiteral("Disk Files"));

    auto* form = new QFormLayout;
    auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    formatLabel->setBuddy(cboFormat);
    auto* destLabel = new QLabel(QStringLiteral("&Destination:"), this);
    destLabel->setBuddy(cboDest);
    form->addRow(formatLabel, cboFormat);
    form->addRow(destLabel, cboDest);

    btnSave = new QPushButton(QStringLiteral("&OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog keeps its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmExport::~TfrmExport() = default;

}  // namespace qx
