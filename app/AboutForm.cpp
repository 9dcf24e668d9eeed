/*
 * Builds a fixed-size About dialog that shows the application icon, name, description, part
 * number, a version line and an optional build-source line on one grid. VersionLine derives the
 * build number from the file version, and the constructor lays out the labels and connects OK to
 * accept. The dialog frees itself once it closes.
 */
#include "app/AboutForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "shell/DialogLayout.h"

namespace qx {

QString VersionLine(const QString& productVersion, const QString& fileVersion) {
    QString build;
    int dots = 0;
    for (int i = 0; i < fileVersion.size(); ++i) {
        // The dot count rises only on a '.' because && short-circuits, and the scan stops at the
        // third one, so later dots stay in the build: "1.2.3.4.5" gives "4.5".
        if (fileVersion[i] == u'.' && ++dots == 3) {
            build = fileVersion.mid(i + 1);
            break;
        }
    }
    return "Version " + productVersion + " (Build " + build + ")";
}

TfmAbout::TfmAbout(const QString& productVersion, const QString& fileVersion, QWidget* parent,
                   const QString& buildSource)
    : QDialog(parent) {
    setObjectName("fmAbout");
    setWindowTitle("About QX RIRovozer");
    // The dialog is deleted when closed, so a caller must not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* picture = new QLabel(this);
    picture->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    // An application without a window icon yields a null pixmap, so the style's computer icon
    // takes its place.
    if (picture->pixmap().isNull())
        picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));

    AppNameLabel = new QLabel("QX RIRovozer", this);
    AppNameLabel->setObjectName("AppNameLabel");
    QFont big = AppNameLabel->font();
    // Scales the inherited size, so a 9 pt default font becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    AppNameLabel->setFont(big);
    auto* partCaption = new QLabel("Part number:", this);
    PartNumberLabel = new QLabel("XXXX-XXXX", this);
    PartNumberLabel->setObjectName("PartNumberLabel");
    lblVersion = new QLabel(VersionLine(productVersion, fileVersion), this);
    lblVersion->setObjectName("lblVersion");
    lblBuild = new QLabel(buildSource, this);
    lblBuild->setObjectName("lblBuild");
    lblBuild->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A hidden label takes no space, so without a build source row 4 collapses.
    lblBuild->setVisible(!buildSource.isEmpty());
    auto* description =
        new QLabel("Real-time display client of the Quintrel data acquisition suite.", this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The picture spans rows 0 to 4 of column 0, the text uses columns 1 and 2, and the buttons
    // span all three columns in row 5.
    grid->addWidget(picture, 0, 0, 5, 1, Qt::AlignTop);
    grid->addWidget(AppNameLabel, 0, 1, 1, 2);
    grid->addWidget(description, 1, 1, 1, 2);
    grid->addWidget(partCaption, 2, 1);
    grid->addWidget(PartNumberLabel, 2, 2);
    grid->addWidget(lblVersion, 3, 1, 1, 2);
    grid->addWidget(lblBuild, 4, 1, 1, 2);
    grid->addWidget(buttons, 5, 0, 1, 3);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
}

}  // namespace qx
