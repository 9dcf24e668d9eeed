// The program's own help window over the HTML manual in the home directory.
#pragma once

#include <QMainWindow>
#include <QString>

class QTextBrowser;

namespace qx {

class THelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit THelpWindow(QString manualFolder, QWidget* parent = nullptr);

    void ShowIndex();
    void ShowContents();
    // The topic of a help context number; the index when it has none.
    void ShowContext(int context);
    // A page of the manual, "page.html" or "page.html#anchor"; the index
    // when the topic is empty or its page is missing.
    void ShowTopic(const QString& topic);

    QString CurrentPage() const;
    // The page and, when the view was opened at one, its anchor.
    QString CurrentTopic() const;

private:
    void Open(const QString& page);

    QString folder_;
    QTextBrowser* browser_;
};

}  // namespace qx
