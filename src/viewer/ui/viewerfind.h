#pragma once
// Find in the viewer: Ctrl+F (or F7) asks what to find, F3 and Shift+F3 find the next and the
// previous match. In the text view a text, without regard to case, in the text as it stands
// (the user's changes included); in the hex view bytes ("4D 5A 90", or "text" in quotes),
// over the file itself, block by block, so a file of any size is searched without being read
// whole. Searches run on a worker; Esc stops one (ViewerFind::stop). A match is selected:
// the text's characters, or the hex line it starts on.
#include "viewer/textdocument.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class HexPanel;
class QAction;
class QLabel;
class QWidget;
class TextView;

namespace platform {
class Dialogs;
}

class ViewerFind : public QObject {
    Q_OBJECT
public:
    enum class Target { None, Text, Hex };

    ViewerFind(QWidget& window, TextView& text, HexPanel& hex, QLabel& status,
               platform::Dialogs& dialogs);
    ~ViewerFind() override;

    QAction* findAction() const { return find_; }
    QAction* nextAction() const { return next_; }
    QAction* previousAction() const { return previous_; }

    // What is searched: the text view, the hex view of file, or nothing (the picture).
    void setTarget(Target target, const QString& file);
    bool running() const { return running_; }
    void stop();

    void ask();
    void findNext();
    void findPrevious();

Q_SIGNALS:
    // A search ended (found, not found, stopped).
    void finished();

private:
    void start(bool forward);
    void textDone(unsigned generation, bool found, viewer::TextPosition start,
                  viewer::TextPosition end, bool stopped);
    void hexDone(unsigned generation, qint64 offset, bool stopped, bool readFailed);
    void updateActions();

    QWidget& window_;
    TextView& text_;
    HexPanel& hex_;
    QLabel& status_;
    platform::Dialogs& dialogs_;
    QAction* find_;
    QAction* next_;
    QAction* previous_;

    Target target_ = Target::None;
    QString file_;
    QString textQuery_;
    QString hexQuery_;
    QByteArray hexPattern_;
    // The last match, where the next search starts from.
    viewer::TextPosition textMatchStart_;
    viewer::TextPosition textMatchEnd_;
    bool textMatched_ = false;
    qint64 hexMatch_ = -1;
    bool running_ = false;
    unsigned generation_ = 0;
    std::shared_ptr<std::atomic<bool>> stop_;
};
