/*
 * A help window: a QTextBrowser over HTML files in a manual folder, with Back, Forward and
 * Contents buttons and a Close shortcut. Each show request resolves a file inside the folder. A
 * missing page falls back to the index or to a generated "not installed" page, and the window is
 * then shown and brought to the front. CurrentPage and CurrentTopic read back the browser's source
 * URL.
 */
#include "app/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>

namespace qx {

THelpWindow::THelpWindow(QString manualFolder, QWidget* parent)
    : QMainWindow(parent), folder_(std::move(manualFolder)), browser_(new QTextBrowser(this)) {
    setObjectName("HelpWindow");
    setWindowTitle("QX RIRovozer Help");
    resize(720, 560);
    browser_->setOpenExternalLinks(true);
    // Relative links inside the pages resolve against the manual folder.
    browser_->setSearchPaths({folder_});
    setCentralWidget(browser_);

    auto* bar = addToolBar("Navigation");
    bar->setMovable(false);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "&Back");
    back->setShortcut(QKeySequence::Back);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    // Back and Forward follow the browser's history through these signals. Those signals fire only
    // on change, so both buttons are disabled by hand at the end.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "&Forward");
    forward->setShortcut(QKeySequence::Forward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* contents =
        bar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), "&Contents");
    connect(contents, &QAction::triggered, this, &THelpWindow::ShowContents);
    // Added to the window rather than the tool bar, so the shortcut works without a visible
    // button.
    QAction* close = new QAction("&Close", this);
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    back->setEnabled(false);
    forward->setEnabled(false);
}

// A missing page shows an inline message. The folder is HTML-escaped there so characters in the
// path cannot turn into markup.
void THelpWindow::Open(const QString& page) {
    const QString path = QDir(folder_).filePath(page);
    if (QFileInfo::exists(path)) {
        browser_->setSource(QUrl::fromLocalFile(path));
    } else {
        browser_->setHtml("<h2>Help is not installed</h2><p>The manual was not found in " +
                          folder_.toHtmlEscaped() + ".</p>");
    }
    // show, raise and activate together bring the window forward even when it is hidden or behind
    // others.
    show();
    raise();
    activateWindow();
}

void THelpWindow::ShowIndex() {
    Open("index.html");
}
void THelpWindow::ShowContents() {
    Open("contents.html");
}

void THelpWindow::ShowContext(int context) {
    // Example: context 42 looks for "topic42.html" and opens the index when that file is missing.
    const QString topic = QString("topic%1.html").arg(context);
    Open(QFileInfo::exists(QDir(folder_).filePath(topic)) ? topic : QString("index.html"));
}

void THelpWindow::ShowTopic(const QString& topic) {
    // "chart-commands.html#print" splits into page "chart-commands.html" and anchor "print".
    // Without '#' the anchor is empty, and "a.html#b#c" keeps "b#c" as the anchor.
    const QString page = topic.section(QLatin1Char('#'), 0, 0);
    const QString anchor = topic.section(QLatin1Char('#'), 1);
    if (page.isEmpty() || !QFileInfo::exists(QDir(folder_).filePath(page))) {
        // Unlike Open, a missing page falls back to the index, which itself shows the
        // not-installed message if absent.
        ShowIndex();
        return;
    }
    QUrl url = QUrl::fromLocalFile(QDir(folder_).filePath(page));
    if (!anchor.isEmpty()) url.setFragment(anchor);
    browser_->setSource(url);
    show();
    raise();
    activateWindow();
}

QString THelpWindow::CurrentPage() const {
    // fileName drops the folder and any fragment, so a page opened at an anchor still gives just
    // "chart-commands.html".
    return browser_->source().fileName();
}

QString THelpWindow::CurrentTopic() const {
    const QUrl source = browser_->source();
    // Produces the same "page.html#anchor" form that ShowTopic accepts, so the value round-trips.
    return source.hasFragment() ? source.fileName() + QLatin1Char('#') + source.fragment()
                                : source.fileName();
}

}  // namespace qx
