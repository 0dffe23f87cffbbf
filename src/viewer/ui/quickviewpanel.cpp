#include "viewer/ui/quickviewpanel.h"

#include "viewer/ui/hexpanel.h"
#include "viewer/ui/picturebox.h"
#include "viewer/ui/textview.h"

#include "platform/texts.h"
#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

QuickViewPanel::QuickViewPanel(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(this)), pages_(new QStackedWidget(this)),
      message_(new QLabel(pages_)), picture_(new PictureBox(pages_)), text_(new TextView(pages_)),
      hex_(new HexPanel(document_, pages_)), stop_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("QuickView"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    caption_->setObjectName(QStringLiteral("QuickViewCaption"));
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFrameShape(QFrame::StyledPanel);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(caption_);
    layout->addWidget(pages_, 1);
    for (QWidget* page : {static_cast<QWidget*>(message_), static_cast<QWidget*>(picture_),
                          static_cast<QWidget*>(text_), static_cast<QWidget*>(hex_)}) {
        pages_->addWidget(page);
    }
    text_->installEventFilter(this);
    hex_->list()->installEventFilter(this);
    slow_.setSingleShot(true);
    slow_.setInterval(150);
    connect(&slow_, &QTimer::timeout, this, [this] {
        if (loading_) {
            message_->setText(platform::Texts::current().text("Reading..."));
            pages_->setCurrentWidget(message_);
        }
    });
}

QuickViewPanel::~QuickViewPanel() {
    stop_->store(true);
}

QWidget* QuickViewPanel::currentPage() const {
    return pages_->currentWidget();
}

QWidget* QuickViewPanel::focusTarget() const {
    QWidget* page = pages_->currentWidget();
    if (page == text_) {
        return text_;
    }
    if (page == hex_) {
        return hex_->list();
    }
    return nullptr;
}

void QuickViewPanel::stopLoad() {
    slow_.stop();
    stop_->store(true);
    stop_ = std::make_shared<std::atomic<bool>>(false);
    ++generation_;
    loading_ = false;
}

void QuickViewPanel::showMessage(const QString& caption, const QString& text) {
    stopLoad();
    path_.clear();
    caption_->setText(caption);
    message_->setText(text);
    pages_->setCurrentWidget(message_);
}

void QuickViewPanel::showFile(const QString& path) {
    if (path == path_ && (loading_ || pages_->currentWidget() != message_)) {
        return;
    }
    stopLoad();
    path_ = path;
    loading_ = true;
    const unsigned generation = generation_;
    caption_->setText(path.section(QLatin1Char('/'), -1));
    slow_.start();
    const QSize box = pages_->size();
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    const QPointer<QuickViewPanel> self(this);
    // A thread of its own: a load stuck on a drive that does not answer holds no other back.
    platform::WorkerThreads::detach([self, path, box, stop, generation] {
        auto result = std::make_shared<viewer::QuickViewLoader::Result>(
            viewer::QuickViewLoader::load(path, box, stop.get()));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result, generation] {
                if (self) {
                    self->loaded(generation, *result);
                }
            },
            Qt::QueuedConnection);
    });
}

void QuickViewPanel::loaded(unsigned generation, const viewer::QuickViewLoader::Result& result) {
    if (generation != generation_ || result.stopped) {
        return;
    }
    loading_ = false;
    slow_.stop();
    const platform::Texts texts = platform::Texts::current();
    caption_->setText(viewer::QuickViewLoader::caption(path_, result, texts));
    using Kind = viewer::QuickViewLoader::Result::Kind;
    switch (result.kind) {
    case Kind::Picture:
        picture_->setPicture(result.image, result.layout);
        pages_->setCurrentWidget(picture_);
        break;
    case Kind::Text:
        text_->setDocument(result.text);
        pages_->setCurrentWidget(text_);
        break;
    case Kind::Hex:
        document_.openBytes(result.bytes);
        hex_->documentOpened(false);
        pages_->setCurrentWidget(hex_);
        break;
    case Kind::Message:
        message_->setText(result.message);
        pages_->setCurrentWidget(message_);
        break;
    }
    Q_EMIT shown();
}

bool QuickViewPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == text_ || watched == hex_->list()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            Q_EMIT leaveRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
