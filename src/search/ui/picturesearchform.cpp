#include "search/ui/picturesearchform.h"

#include "fileops/ui/propertiesdialog.h"

#include "search/ui/picturesearchbox.h"

#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/fileclipboard.h"
#include "platform/formats.h"
#include "platform/launcher.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/threadpools.h"
#include "platform/thumbnailcache.h"
#include "platform/windowwork.h"
#include "settings/languagetable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int leftPanelWidth = 340;
// The list's cells: the thumbnail and a line of caption under it.
constexpr QSize gridSize(search::PictureThumbnailer::width + 14,
                         search::PictureThumbnailer::height + 24);

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// 0 when the file is there, else the errno of looking at it.
int existence(const platform::Path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

} // namespace

TkepkeresoForm::TkepkeresoForm(const PictureSearchServices& services, QWidget* parent)
    : QDialog(parent), services_(services), texts_(services.english) {
    setObjectName(QStringLiteral("TkepkeresoForm"));
    // A window of its own with its own taskbar entry.
    setWindowFlags(Qt::Window);
    setWindowTitle(services_.language.isLoaded() ? services_.language.text(98)
                                                 : QString::fromUtf8("Képkeresés"));
    std::shared_ptr<const platform::ThumbnailCache> cache;
    if (!services_.cacheRoot.isEmpty()) {
        cache = std::make_shared<platform::ThumbnailCache>(services_.cacheRoot);
    }
    thumbnails_ = new search::PictureThumbnailQueue(
        std::make_shared<search::PictureThumbnailer>(std::move(cache),
                                                     viewer::FrameColours::fromPalette(palette())),
        this);
    buildWidgets();
    buildActions();

    connect(&run_, &search::PictureSearchRun::found, this,
            [this](const std::vector<search::FoundPicture>& batch, int total) {
                std::vector<platform::Path> paths;
                paths.reserve(batch.size());
                for (const auto& picture : batch) {
                    paths.push_back(picture.path);
                }
                std::vector<search::FoundPicture> copy = batch;
                model_.append(std::move(copy));
                thumbnails_->append(paths);
                status_[0]->setText(QString::number(total));
                visibleTimer_.start();
            });
    connect(&run_, &search::PictureSearchRun::examining, this,
            [this](const QString& folder) { status_[1]->setText(folder); });
    connect(&run_, &search::PictureSearchRun::finished, this, [this] { searchFinished(); });
    connect(thumbnails_, &search::PictureThumbnailQueue::thumbnailReady, this,
            [this](int row, const search::PictureThumbnailer::Result& result) {
                model_.setThumbnail(row, result.packed,
                                    result.status == search::PictureThumbnailer::Status::TooLarge,
                                    result.pictureSize);
            });

    visibleTimer_.setSingleShot(true);
    visibleTimer_.setInterval(0);
    connect(&visibleTimer_, &QTimer::timeout, this, &TkepkeresoForm::updateVisibleRows);
    refineTimer_.setSingleShot(true);
    refineTimer_.setInterval(250);
    connect(&refineTimer_, &QTimer::timeout, this, &TkepkeresoForm::refinePicture);
}

TkepkeresoForm::~TkepkeresoForm() {
    run_.stop();
}

void TkepkeresoForm::buildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    leftPanel_ = new QWidget(splitter_);
    leftPanel_->setFixedWidth(leftPanelWidth);
    auto* leftLayout = new QVBoxLayout(leftPanel_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    startButton_ = new QPushButton(texts_.text("Start"), leftPanel_);
    startButton_->setObjectName(QStringLiteral("Start"));
    connect(startButton_, &QPushButton::clicked, this, &TkepkeresoForm::startOrStop);
    leftLayout->addWidget(startButton_);

    list_ = new QListView(leftPanel_);
    list_->setObjectName(QStringLiteral("VxWindowThumbNail"));
    list_->setViewMode(QListView::IconMode);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setWrapping(true);
    list_->setIconSize(
        QSize(search::PictureThumbnailer::width, search::PictureThumbnailer::height));
    list_->setGridSize(gridSize);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    model_.setCellSize(gridSize);
    list_->setModel(&model_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    list_->installEventFilter(this);
    leftLayout->addWidget(list_, 1);
    connect(list_, &QListView::clicked, this, &TkepkeresoForm::showSelected);
    connect(list_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { openPicture(index.row()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, &visibleTimer_,
            qOverload<>(&QTimer::start));

    pictureArea_ = new QWidget(splitter_);
    pictureArea_->setObjectName(QStringLiteral("pictureArea"));
    pictureBox_ = new PictureSearchBox(pictureArea_);
    pictureBox_->hide();
    connect(pictureBox_, &PictureSearchBox::pressed, this,
            [this](QPoint global) { zoom_.pressed(mapFromGlobal(global)); });
    connect(pictureBox_, &PictureSearchBox::moved, this, [this](QPoint global) {
        zoom_.moved(mapFromGlobal(global), geometry());
        placeBox();
    });
    connect(pictureBox_, &PictureSearchBox::released, this, [this] { zoom_.released(); });
    splitter_->addWidget(leftPanel_);
    splitter_->addWidget(pictureArea_);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    const int widths[] = {50, 500, 100, 100, 250};
    for (int i = 0; i < 5; ++i) {
        status_[i] = new QLabel(statusBar);
        status_[i]->setFrameShape(QFrame::Panel);
        status_[i]->setFrameShadow(QFrame::Sunken);
        status_[i]->setMinimumWidth(i == 1 ? 0 : widths[i]);
        statusBar->addWidget(status_[i], i == 1 ? 1 : 0);
    }
    layout->addWidget(statusBar);
}

void TkepkeresoForm::buildActions() {
    auto make = [this](const QString& text, const QKeySequence& key,
                       void (TkepkeresoForm::*slot)()) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        list_->addAction(action);
        return action;
    };
    propertiesAction_ =
        make(texts_.text("Properties"), QKeySequence(Qt::Key_F2), &TkepkeresoForm::showProperties);
    runAction_ = make(texts_.text("Run"), QKeySequence(Qt::Key_R), &TkepkeresoForm::runSelected);
    copyAction_ = make(texts_.text("Copy to clipboard"), QKeySequence(Qt::CTRL | Qt::Key_C),
                       &TkepkeresoForm::copySelected);
    deleteAction_ =
        make(texts_.text("Delete"), QKeySequence(Qt::Key_F8), &TkepkeresoForm::deleteSelected);
}

search::PictureZoom::Geometry TkepkeresoForm::geometry() const {
    search::PictureZoom::Geometry g;
    g.areaLeft = pictureArea_->mapTo(this, QPoint(0, 0)).x();
    g.areaWidth = pictureArea_->width();
    g.panelHeight = leftPanel_->height();
    g.windowWidth = width();
    return g;
}

void TkepkeresoForm::startOrStop() {
    if (searching_) {
        stopSearch();
    } else {
        startSearch();
    }
}

void TkepkeresoForm::startSearch() {
    closing_ = false;
    thumbnails_->clear();
    model_.clear();
    for (int i = 0; i < 2; ++i) {
        status_[i]->clear();
    }
    status_[2]->setText(texts_.text("Searching..."));
    startButton_->setText(texts_.text("Stop"));
    searching_ = true;
    run_.start(platform::Path::fromString(services_.folder));
}

void TkepkeresoForm::stopSearch() {
    run_.stop();
    // The walk's end comes later and writes the count; the button starts again at once.
    searching_ = false;
    for (int i = 0; i < 3; ++i) {
        status_[i]->clear();
    }
    startButton_->setText(texts_.text("Start"));
}

void TkepkeresoForm::searchFinished() {
    searching_ = false;
    startButton_->setText(texts_.text("Start"));
    status_[2]->setText(texts_.text("Done %1").arg(platform::Formats::grouped(model_.count())));
    setWindowTitle(texts_.text("Searching Pictures"));
    visibleTimer_.start();
}

void TkepkeresoForm::updateVisibleRows() {
    const int count = model_.rowCount();
    if (count == 0) {
        return;
    }
    const QRect view = list_->viewport()->rect();
    int first = -1;
    int last = -1;
    for (int y = gridSize.height() / 2; y < view.height() && first < 0;
         y += gridSize.height() / 2) {
        for (int x = gridSize.width() / 2; x < view.width(); x += gridSize.width()) {
            const QModelIndex at = list_->indexAt(QPoint(x, y));
            if (at.isValid()) {
                first = at.row();
                break;
            }
        }
    }
    if (first < 0) {
        return;
    }
    const int columns = std::max(1, view.width() / gridSize.width());
    const int rows = view.height() / gridSize.height() + 2;
    last = std::min(count - 1, first + columns * rows);
    // The screen and as much again around it stay decoded.
    model_.setDecodedLimit(2 * (last - first + 1));
    thumbnails_->setVisibleRows(first, last);
}

std::vector<int> TkepkeresoForm::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TkepkeresoForm::currentPictureRow() const {
    const QModelIndex current = list_->currentIndex();
    if (current.isValid() && list_->selectionModel()->isSelected(current)) {
        return current.row();
    }
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? -1 : rows.front();
}

void TkepkeresoForm::showSelected() {
    const int row = currentPictureRow();
    if (row < 0 || row >= model_.count()) {
        return;
    }
    const search::PictureListModel::Entry& entry = model_.entry(row);
    status_[0]->setText(QString::number(row));
    status_[1]->setText(entry.path.displayText());
    pictureBox_->hide();
    pictureBox_->clearPicture();
    zoom_.clear();
    const unsigned generation = ++previewGeneration_;
    const QString path = entry.text();
    const search::PictureZoom::Geometry g = geometry();
    const QSize box(g.areaWidth, g.panelHeight);
    ++previewPending_;
    platform::runForWindow(
        *this, platform::ThreadPools::work(),
        [path, box] { return search::PicturePreview::load(path, box); },
        [this, generation, path](const search::PicturePreview::Result& result) {
            --previewPending_;
            if (generation == previewGeneration_ && !closing_) {
                previewLoaded(result, path);
            }
        });
}

void TkepkeresoForm::previewLoaded(const search::PicturePreview::Result& result,
                                   const QString& path) {
    using Status = viewer::PictureLoader::Status;
    const QString shown = platform::Path::fromString(path).displayText();
    if (result.tooLarge) {
        status_[1]->setText(shown + QStringLiteral("  ") +
                            texts_.text("Too large to show: %1 x %2 px")
                                .arg(result.size.width())
                                .arg(result.size.height()));
        return;
    }
    if (result.status == Status::NotDecodable) {
        const platform::Button answer = services_.dialogs.message(
            texts_.text("I Cant open this file: \r") + shown + QStringLiteral("\r") +
                texts_.text("Sould I try to open it with the default program?"),
            platform::MessageIcon::Question, platform::Yes | platform::No);
        if (answer == platform::Yes) {
            openWithItsApplication(platform::Path::fromString(path));
        }
        return;
    }
    if (result.status == Status::Missing) {
        warning(shown + QStringLiteral("\r") + result.error);
        return;
    }
    shownPath_ = path;
    setWindowTitle(viewer::PictureLoader::caption(shown, result.size, result.fileSize));
    zoom_.show(result.size, result.image.size(), geometry());
    pictureBox_->setPicture(result.image);
    placeBox();
    pictureBox_->show();
}

void TkepkeresoForm::placeBox() {
    const QRect box = zoom_.box();
    const QPoint areaOrigin = pictureArea_->mapTo(this, QPoint(0, 0));
    pictureBox_->setGeometry(box.translated(-areaOrigin));
    status_[3]->setText(zoom_.zoomText());
    status_[4]->setText(zoom_.sizeText());
}

void TkepkeresoForm::zoomIn() {
    if (zoom_.isShown() && zoom_.zoomIn(geometry())) {
        placeBox();
        refineTimer_.start();
    } else if (zoom_.isShown()) {
        placeBox();
    }
}

void TkepkeresoForm::zoomOut() {
    if (zoom_.isShown()) {
        zoom_.zoomOut(geometry());
        placeBox();
    }
}

void TkepkeresoForm::refinePicture() {
    // The picture was decoded at the size it was first shown; once zoomed past that, it is
    // decoded again at the new size so it stays sharp.
    const QSize box = zoom_.box().size();
    const QImage& picture = pictureBox_->picture();
    if (shownPath_.isEmpty() || picture.isNull() || box.width() <= picture.width() * 11 / 10 ||
        picture.size() == zoom_.picture()) {
        return;
    }
    const unsigned generation = previewGeneration_;
    const QString path = shownPath_;
    // Room for the fitting's 4 pixels and 2-pixel margins, so the decoded picture is at least
    // as large as the box.
    const QSize room = box + QSize(10, 6);
    ++previewPending_;
    platform::runForWindow(
        *this, platform::ThreadPools::work(),
        [path, room] { return search::PicturePreview::load(path, room); },
        [this, generation](const search::PicturePreview::Result& result) {
            --previewPending_;
            if (generation == previewGeneration_ && !closing_ &&
                result.status == viewer::PictureLoader::Status::Decoded) {
                pictureBox_->setPicture(result.image);
            }
        });
}

void TkepkeresoForm::openPicture(int row) {
    if (row < 0 || row >= model_.count()) {
        return;
    }
    openWithItsApplication(model_.entry(row).path);
}

void TkepkeresoForm::openWithItsApplication(const platform::Path& file) {
    // Looking at the file and at what opens it waits for its drive, which may not answer: on
    // a worker, with the drive's deadline. Opened as the picture it is named as, by the
    // application for that type: a file named like a picture is never started as a program.
    struct Opened {
        int missing = 0;
        int error = 0;
        QString reason;
    };
    const QString path = file.toString();
    const QString mime =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    platform::Launcher* launcher = &services_.launcher;
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    platform::DeadlineCall::of(*this, QStringLiteral("open"))
        .start<Opened>(
            path,
            [file, path, mime, launcher, deadline] {
                Opened opened;
                opened.missing = existence(file);
                // Past the deadline the user has been told that nothing was done.
                if (opened.missing == 0 && !platform::DeadlineCall::isPast(deadline)) {
                    opened.error = launcher->openAs(path, mime, &opened.reason);
                }
                return opened;
            },
            [this, file, path](std::optional<Opened> opened) {
                if (!opened) {
                    warning(platform::DeadlineCall::notAnsweringText(
                        platform::DeadlineCall::driveOf(path), services_.english));
                } else if (opened->missing != 0) {
                    warning(file.displayText() + QStringLiteral("\r") +
                            platform::systemErrorText(opened->missing));
                } else if (opened->error != 0) {
                    warning(opened->reason.isEmpty() ? platform::systemErrorText(opened->error)
                                                     : opened->reason);
                }
            });
}

void TkepkeresoForm::runSelected() {
    openPicture(currentPictureRow());
}

void TkepkeresoForm::showProperties() {
    QStringList paths;
    for (const int row : selectedRows()) {
        paths << model_.entry(row).path.toString();
    }
    // The properties window of F2, for one picture and for several; it reads them on a worker
    // and says which are gone.
    ::showProperties(this, paths, services_.english);
}

void TkepkeresoForm::copySelected() {
    std::vector<platform::Path> paths;
    for (const int row : selectedRows()) {
        paths.push_back(model_.entry(row).path);
    }
    if (!paths.empty()) {
        QApplication::clipboard()->setMimeData(
            platform::FileClipboard::mimeData(paths, platform::FileClipboard::Action::Copy)
                .release());
    }
}

void TkepkeresoForm::deleteSelected() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        return;
    }
    QString names;
    if (model_.count() < 5) {
        names = model_.entry(rows.front()).path.displayText();
    } else {
        for (std::size_t i = 0; i < rows.size() && i < 5; ++i) {
            names += model_.entry(rows[i]).path.displayText() + QStringLiteral("\r");
        }
    }
    names += QStringLiteral("\r...");
    const platform::Button answer = services_.dialogs.message(
        texts_.text("Are you sure delete?") + QStringLiteral("\r") + names,
        platform::MessageIcon::Warning, platform::Yes | platform::No | platform::Cancel);
    if (answer == platform::Yes) {
        QStringList failures;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            const platform::Path& path = model_.entry(*row).path;
            if (::unlink(path.c_str()) != 0) {
                failures.prepend(path.displayText() + QStringLiteral("\r") +
                                 platform::systemErrorText(errno));
            }
        }
        if (!failures.isEmpty()) {
            warning(failures.join(QStringLiteral("\r")));
        }
    }
    startOrStop();
    Q_EMIT panelsRefreshRequested();
}

void TkepkeresoForm::warning(const QString& text) {
    services_.dialogs.message(text, platform::MessageIcon::Warning, platform::Ok);
}

void TkepkeresoForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->modifiers() & Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Plus) {
            zoomIn();
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            zoomOut();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool TkepkeresoForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->modifiers() & Qt::KeypadModifier) &&
                (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus)) {
                keyPressEvent(key);
                return true;
            }
            if (key->key() == Qt::Key_Delete && !(key->modifiers() & ~Qt::KeypadModifier)) {
                deleteSelected();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && isNavigationKey(key->key())) {
                showSelected();
            }
        } else if (event->type() == QEvent::Resize) {
            visibleTimer_.start();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TkepkeresoForm::wheelEvent(QWheelEvent* event) {
    if (list_->rect().contains(list_->mapFromGlobal(event->globalPosition().toPoint()))) {
        QDialog::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta < 0) {
        zoomIn();
    } else if (delta > 0) {
        zoomOut();
    }
    event->accept();
}

void TkepkeresoForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    visibleTimer_.start();
}

void TkepkeresoForm::closeEvent(QCloseEvent* event) {
    closing_ = true;
    run_.stop();
    searching_ = false;
    thumbnails_->clear();
    model_.setClosing(true);
    QDialog::closeEvent(event);
}
