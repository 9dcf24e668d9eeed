// The About box.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace qx {

// "Version " + product version + " (Build " + build + ")", the build being
// the text after the file version's third "." (empty with fewer dots).
QString VersionLine(const QString& productVersion, const QString& fileVersion);

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    // buildSource: the commit the program was built from (and its date);
    // shown under the version when given.
    TfmAbout(const QString& productVersion, const QString& fileVersion, QWidget* parent = nullptr,
             const QString& buildSource = {});

    QLabel* AppNameLabel = nullptr;
    QLabel* PartNumberLabel = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblBuild = nullptr;
};

}  // namespace qx
