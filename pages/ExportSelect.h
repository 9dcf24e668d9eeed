// The Export dialog of a chart page: the file format and the destination.
// It holds no choices of its own; the page sets them and reads them back
// on OK.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace qx {

class TfrmExport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmExport(QWidget* parent = nullptr);
    ~TfrmExport() override;

    // 0 "XML Files (XML)", 1 "Log Files (LOG)", 2 "Excel File (XLS)".
    QComboBox* cboFormat = nullptr;
    // 0 "Disk Files".
    QComboBox* cboDest = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};

}  // namespace qx
