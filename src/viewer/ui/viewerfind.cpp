#include "viewer/ui/viewerfind.h"

#include "viewer/bytesearch.h"
#include "viewer/bytesource.h"
#include "viewer/textsearch.h"
#include "viewer/ui/hexpanel.h"
#include "viewer/ui/textview.h"
#include "viewer/viewedfile.h"

#include "platform/dialogs.h"
#include "platform/texts.h"
#include "platform/threadpools.h"
#include "platform/windowwork.h"

#include <QAction>
#include <QLabel>

ViewerFind::ViewerFind(QWidget& window, TextView& text, HexPanel& hex, QLabel& status,
                       platform::Dialogs& dialogs)
    : QObject(&window), window_(window), text_(text), hex_(hex), status_(status), dialogs_(dialogs),
      find_(new QAction(&window)), next_(new QAction(&window)), previous_(new QAction(&window)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    const platform::Texts texts = platform::Texts::current();
    find_->setText(texts.text("Find..."));
    find_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F7)});
    next_->setText(texts.text("Find next"));
    next_->setShortcut(QKeySequence(Qt::Key_F3));
    previous_->setText(texts.text("Find previous"));
    previous_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    for (QAction* action : {find_, next_, previous_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
    }
    connect(find_, &QAction::triggered, this, &ViewerFind::ask);
    connect(next_, &QAction::triggered, this, &ViewerFind::findNext);
    connect(previous_, &QAction::triggered, this, &ViewerFind::findPrevious);
    updateActions();
}

ViewerFind::~ViewerFind() {
    stop_->store(true);
}

void ViewerFind::setTarget(Target target, const QString& file) {
    if (file != file_) {
        stop();
        textMatched_ = false;
        hexMatch_ = -1;
    }
    target_ = target;
    file_ = file;
    updateActions();
}

void ViewerFind::updateActions() {
    const bool searchable = target_ != Target::None && !running_;
    find_->setEnabled(searchable);
    const bool asked = target_ == Target::Text ? !textQuery_.isEmpty() : !hexPattern_.isEmpty();
    next_->setEnabled(searchable && asked);
    previous_->setEnabled(searchable && asked);
}

void ViewerFind::stop() {
    if (running_) {
        stop_->store(true);
        // The worker's result is dropped; a new search gets a flag of its own.
        stop_ = std::make_shared<std::atomic<bool>>(false);
        ++generation_;
        running_ = false;
        status_.setText(platform::Texts::current().text("Search stopped"));
        updateActions();
        Q_EMIT finished();
    }
}

void ViewerFind::ask() {
    if (target_ == Target::None || running_) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    if (target_ == Target::Text) {
        // A selection of one line is offered, else what was searched for last.
        const QString selected = text_.selectedText();
        const bool offerSelection = !selected.isEmpty() && !selected.contains(QLatin1Char('\n'));
        const std::optional<QString> typed =
            dialogs_.inputText(texts.text("Find"), texts.text("Text to find:"),
                               offerSelection ? selected : textQuery_);
        if (!typed || typed->isEmpty()) {
            return;
        }
        if (typed->contains(QLatin1Char('\n'))) {
            dialogs_.message(texts.text("A line break cannot be searched for."),
                             platform::MessageIcon::Warning, platform::Ok);
            return;
        }
        textQuery_ = *typed;
        // From the cursor on, the selection included.
        textMatched_ = false;
    } else {
        const std::optional<QString> typed = dialogs_.inputText(
            texts.text("Find"), texts.text("Bytes to find (4D 5A 90, or \"text\" in quotes):"),
            hexQuery_);
        if (!typed || typed->trimmed().isEmpty()) {
            return;
        }
        QString error;
        const std::optional<QByteArray> pattern = viewer::ByteSearch::parsePattern(*typed, &error);
        if (!pattern) {
            dialogs_.message(error, platform::MessageIcon::Warning, platform::Ok);
            return;
        }
        hexQuery_ = *typed;
        hexPattern_ = *pattern;
        hexMatch_ = -1;
    }
    start(true);
}

void ViewerFind::findNext() {
    if (!next_->isEnabled()) {
        ask();
        return;
    }
    start(true);
}

void ViewerFind::findPrevious() {
    if (!previous_->isEnabled()) {
        ask();
        return;
    }
    start(false);
}

void ViewerFind::start(bool forward) {
    if (running_ || target_ == Target::None) {
        return;
    }
    running_ = true;
    const unsigned generation = ++generation_;
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    status_.setText(platform::Texts::current().text("Searching... (Esc stops)"));
    updateActions();
    if (target_ == Target::Text) {
        // The text as it stands, copied: the user may edit on while the worker searches.
        auto document = std::make_shared<const viewer::TextDocument>(text_.document());
        const viewer::TextPosition cursor = text_.cursorPosition();
        viewer::TextPosition from = cursor;
        if (textMatched_ && cursor == textMatchEnd_) {
            from = forward ? textMatchEnd_ : textMatchStart_;
        }
        const QString needle = textQuery_;
        platform::runForWindow(
            *this, platform::ThreadPools::work(),
            [document, needle, from, forward, stop] {
                return viewer::TextSearch::find(*document, needle, from, forward, stop.get());
            },
            [this, generation](const viewer::TextSearch::Result& r) {
                textDone(generation, r.found, r.start, r.end, r.stopped);
            });
        return;
    }
    qint64 from = hexMatch_ >= 0 ? (forward ? hexMatch_ + 1 : hexMatch_ - 1) : hex_.offset() * 16;
    const QString file = file_;
    const QByteArray pattern = hexPattern_;
    platform::runForWindow(
        *this, platform::ThreadPools::work(),
        [file, pattern, from, forward, stop] {
            viewer::ByteSearch::Result result;
            const std::shared_ptr<const viewer::ByteSource> source = viewer::ByteSource::file(file);
            if (!source) {
                result.readFailed = true;
                return result;
            }
            return viewer::ByteSearch::find(*source, pattern, from, forward, stop.get());
        },
        [this, generation](const viewer::ByteSearch::Result& r) {
            hexDone(generation, r.offset, r.stopped, r.readFailed);
        });
}

void ViewerFind::textDone(unsigned generation, bool found, viewer::TextPosition start,
                          viewer::TextPosition end, bool stopped) {
    if (generation != generation_) {
        return;
    }
    running_ = false;
    updateActions();
    const platform::Texts texts = platform::Texts::current();
    if (found) {
        textMatched_ = true;
        textMatchStart_ = start;
        textMatchEnd_ = end;
        text_.setCursorPosition(start);
        text_.setCursorPosition(end, true);
        text_.setFocus();
        status_.setText(texts.text("Found in line %1").arg(start.line + 1));
    } else if (!stopped) {
        status_.setText(texts.text("\"%1\" was not found.").arg(textQuery_));
        dialogs_.message(texts.text("\"%1\" was not found.").arg(textQuery_),
                         platform::MessageIcon::Information, platform::Ok);
    }
    Q_EMIT finished();
}

void ViewerFind::hexDone(unsigned generation, qint64 offset, bool stopped, bool readFailed) {
    if (generation != generation_) {
        return;
    }
    running_ = false;
    updateActions();
    const platform::Texts texts = platform::Texts::current();
    if (offset >= 0) {
        hexMatch_ = offset;
        hex_.showLine(offset / 16);
        status_.setText(
            texts.text("Found at offset %1").arg(QString::number(offset, 16).toUpper()));
    } else if (readFailed) {
        status_.setText(QString());
        dialogs_.message(texts.text("A part of the file could not be read; the search stopped "
                                    "there."),
                         platform::MessageIcon::Warning, platform::Ok);
    } else if (!stopped) {
        status_.setText(texts.text("\"%1\" was not found.").arg(hexQuery_));
        dialogs_.message(texts.text("\"%1\" was not found.").arg(hexQuery_),
                         platform::MessageIcon::Information, platform::Ok);
    }
    Q_EMIT finished();
}
