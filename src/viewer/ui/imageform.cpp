#include "viewer/ui/imageform.h"

#include "platform/formats.h"
#include "viewer/atomicfile.h"
#include "viewer/hexdocument.h"
#include "viewer/iconsavenames.h"
#include "viewer/ui/hexpanel.h"
#include "viewer/ui/picturebox.h"
#include "viewer/ui/textview.h"
#include "viewer/ui/viewerfind.h"
#include "viewer/viewedfile.h"
#include "viewer/viewerfont.h"

#include "platform/dialogs.h"
#include "platform/iconlist.h"
#include "platform/launcher.h"
#include "platform/systemerror.h"
#include "platform/threadpools.h"
#include "platform/windowwork.h"
#include "settings/languagetable.h"
#include "settings/ui/fontdialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <cerrno>
#include <type_traits>

using viewer::ViewMode;

namespace {

constexpr int stripPanelHeight = 40;
constexpr int iconRowHeight = 64;
const int statusWidths[6] = {400, 150, 150, 150, 150, 150};

// The "##" format of a progress figure: no digits for 0.
QString progressText(int percent) {
    return (percent == 0 ? QString() : QString::number(percent)) + QStringLiteral(" %");
}

// The file's own icon, from its type as its name tells it.
QIcon fileIcon(const QString& path) {
    const QString type = platform::IconList::mimeTypeForFileName(QFileInfo(path).fileName());
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    QIcon icon;
    if (mime.isValid()) {
        icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    }
    if (icon.isNull()) {
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    return icon;
}

} // namespace

TImageForm::TImageForm(const QString& path, const ViewerServices& services, QWidget* centreOn)
    : QDialog(nullptr), services_(services), texts_(services.english), myImageFileName_(path),
      files_(services.panelFiles, path), hexDocument_(std::make_unique<viewer::HexDocument>()),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("ImageForm"));
    // A window of its own, with its own taskbar entry, not one owned by the main window.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    chooseFont = [this](const QFont& initial, const std::function<void(const QFont&)>& apply) {
        return FontDialog::choose(initial, services_.english, apply, this, true);
    };
    buildWidgets();
    buildMenus();
    resizeTimer_.setSingleShot(true);
    resizeTimer_.setInterval(80);
    connect(&resizeTimer_, &QTimer::timeout, this, [this] {
        if (pictureShown_ && picturePanel_->isVisible()) {
            startPicture(false);
        }
    });
    font_ = viewer::ViewerFont::defaults();
    placeOver(centreOn);
    updateCommands();
}

TImageForm::~TImageForm() {
    stop_->store(true);
}

QString TImageForm::text(int line, const QString& builtIn) const {
    return services_.language.isLoaded() ? services_.language.text(line) : builtIn;
}

QWidget* TImageForm::hexPanelWidget() const {
    return hexPanel_;
}

QSize TImageForm::stripPanelSize() const {
    return stripPanel_->size();
}

void TImageForm::buildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    strip_ = new QWidget(this);
    auto* stripLayout = new QVBoxLayout(strip_);
    stripLayout->setContentsMargins(2, 2, 2, 0);
    stripLayout->setSpacing(2);
    stripPanel_ = new QWidget(strip_);
    stripPanel_->setFixedHeight(stripPanelHeight);
    auto* panelLayout = new QHBoxLayout(stripPanel_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    image2_ = new QLabel(stripPanel_);
    image2_->setObjectName(QStringLiteral("Image2"));
    image3_ = new QLabel(stripPanel_);
    image3_->setObjectName(QStringLiteral("Image3"));
    for (QLabel* box : {image2_, image3_}) {
        box->setFixedSize(32, 32);
        box->setAlignment(Qt::AlignCenter);
        panelLayout->addWidget(box);
    }
    progress_ = new QProgressBar(stripPanel_);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    panelLayout->addWidget(progress_, 1);
    stripLayout->addWidget(stripPanel_);

    // The icon row keeps its height when the list is hidden.
    auto* iconRow = new QWidget(strip_);
    iconRow->setFixedHeight(iconRowHeight);
    auto* iconRowLayout = new QHBoxLayout(iconRow);
    iconRowLayout->setContentsMargins(0, 0, 0, 0);
    iconList_ = new QListWidget(iconRow);
    iconList_->setObjectName(QStringLiteral("FileLIstView"));
    iconList_->setViewMode(QListView::IconMode);
    iconList_->setFlow(QListView::LeftToRight);
    iconList_->setWrapping(false);
    iconList_->setMovement(QListView::Static);
    iconList_->setIconSize(QSize(32, 32));
    iconList_->setUniformItemSizes(true);
    iconList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    iconList_->hide();
    iconRowLayout->addWidget(iconList_);
    stripLayout->addWidget(iconRow);
    connect(iconList_, &QListWidget::itemClicked, this, &TImageForm::iconClicked);
    connect(iconList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && item->isSelected()) {
            iconClicked(item);
        }
    });

    auto* statusBar = new QStatusBar(strip_);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 6; ++i) {
        status_[i] = new QLabel(statusBar);
        status_[i]->setFixedWidth(statusWidths[i]);
        status_[i]->setFrameShape(QFrame::Panel);
        status_[i]->setFrameShadow(QFrame::Sunken);
        statusBar->addWidget(status_[i]);
    }
    stripLayout->addWidget(statusBar);
    strip_->setMinimumHeight(strip_->sizeHint().height());

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    picturePanel_ = new QWidget(content);
    picturePanel_->setObjectName(QStringLiteral("KepPanel"));
    picturePanel_->setAutoFillBackground(true);
    QPalette silver = picturePanel_->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    picturePanel_->setPalette(silver);
    auto* pictureLayout = new QVBoxLayout(picturePanel_);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureBox_ = new PictureBox(picturePanel_);
    pictureLayout->addWidget(pictureBox_);
    pictureBox_->installEventFilter(this);

    textPanel_ = new QWidget(content);
    textPanel_->setObjectName(QStringLiteral("TextPanel"));
    auto* textLayout = new QVBoxLayout(textPanel_);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textView_ = new TextView(textPanel_);
    textView_->setObjectName(QStringLiteral("Memo1"));
    textLayout->addWidget(textView_);

    hexPanel_ = new HexPanel(*hexDocument_, content);
    hexPanel_->setObjectName(QStringLiteral("HexPanel"));
    connect(hexPanel_, &HexPanel::readFailed, this,
            [this](int error) { warning(platform::systemErrorText(error)); });

    find_ = new ViewerFind(*this, *textView_, *hexPanel_, *status_[0], services_.dialogs);

    for (QWidget* panel : {picturePanel_, textPanel_, static_cast<QWidget*>(hexPanel_)}) {
        contentLayout->addWidget(panel, 1);
        panel->hide();
    }

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(strip_);
    splitter_->addWidget(content);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
}

void TImageForm::buildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    pictureAction_ = bar->addAction(QStringLiteral("Kép"));
    textMenu_ = bar->addMenu(texts_.textIn("viewer menu", "Text"));
    textTextAction_ = textMenu_->addAction(texts_.textIn("viewer menu", "Text"));
    textTextAction_->setEnabled(false);
    utf8Action_ = textMenu_->addAction(QStringLiteral("UTF8"));
    ansiAction_ = textMenu_->addAction(QStringLiteral("Ansi"));
    hexAction_ = bar->addAction(QStringLiteral("Hexa"));
    fontAction_ = bar->addAction(QStringLiteral("Betük"));
    saveMenu_ = bar->addMenu(texts_.text("Save Picture(s)"));
    saveAllIconsAction_ = saveMenu_->addAction(texts_.text("Save All Icons"));
    saveOneIconAction_ = saveMenu_->addAction(texts_.text("Save ONE Icon"));
    saveMenu_->addSeparator();
    saveAllBmpAction_ = saveMenu_->addAction(texts_.text("Save All BMP"));
    saveOneBmpAction_ = saveMenu_->addAction(texts_.text("Save One BMP"));
    connect(pictureAction_, &QAction::triggered, this, &TImageForm::KepClick);
    connect(utf8Action_, &QAction::triggered, this, &TImageForm::Utf8Click);
    connect(ansiAction_, &QAction::triggered, this, &TImageForm::AnsiClick);
    connect(hexAction_, &QAction::triggered, this, &TImageForm::Hexa);
    connect(fontAction_, &QAction::triggered, this, &TImageForm::BetukClick);
    connect(saveAllIconsAction_, &QAction::triggered, this, &TImageForm::SaveAllFileIcons);
    connect(saveOneIconAction_, &QAction::triggered, this, &TImageForm::SaveOneIcon);
    connect(saveAllBmpAction_, &QAction::triggered, this, &TImageForm::MentALLBMP);
    connect(saveOneBmpAction_, &QAction::triggered, this, &TImageForm::SaveIconToBMP);

    QMenu* findMenu = bar->addMenu(texts_.text("Find"));
    findMenu->addActions({find_->findAction(), find_->nextAction(), find_->previousAction()});
    QMenu* filesMenu = bar->addMenu(texts_.text("Files"));
    nextFileAction_ = filesMenu->addAction(texts_.text("Next file"));
    nextFileAction_->setShortcuts({QKeySequence(Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_Right),
                                   QKeySequence(Qt::ALT | Qt::Key_Right)});
    previousFileAction_ = filesMenu->addAction(texts_.text("Previous file"));
    previousFileAction_->setShortcuts({QKeySequence(Qt::Key_P),
                                       QKeySequence(Qt::CTRL | Qt::Key_Left),
                                       QKeySequence(Qt::ALT | Qt::Key_Left)});
    for (QAction* action : {nextFileAction_, previousFileAction_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(nextFileAction_, &QAction::triggered, this, [this] { stepFile(true); });
    connect(previousFileAction_, &QAction::triggered, this, [this] { stepFile(false); });
    updateFileActions();
}

void TImageForm::updateFileActions() {
    nextFileAction_->setEnabled(files_.hasNext());
    previousFileAction_->setEnabled(files_.hasPrevious());
}

void TImageForm::stepFile(bool forward) {
    const std::optional<QString> path = forward ? files_.next() : files_.previous();
    if (path) {
        showFile(*path);
    }
}

void TImageForm::showFile(const QString& path) {
    // What runs for the file shown so far is dropped: its results no longer count.
    stop_->store(true);
    stop_ = std::make_shared<std::atomic<bool>>(false);
    hexDocument_->close();
    hexPanel_->documentOpened(false);
    textView_->clear();
    clickedRow_ = -1;
    myImageFileName_ = path;
    VizsgalIndulaskor();
    updateFileActions();
}

void TImageForm::applyTexts() {
    pictureAction_->setText(text(162, QStringLiteral("Kép")));
    fontAction_->setText(text(165, QStringLiteral("Betük")));
}

void TImageForm::placeOver(QWidget* window) {
    QRect area = window ? window->geometry() : QRect();
    const QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    if (!area.isValid()) {
        area = available;
    }
    const QSize size(std::min(std::max(area.width() * 9 / 10, 800), available.width()),
                     std::min(std::max(area.height() * 9 / 10, 600), available.height()));
    resize(size);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

// Enables what can work in the current state: a command that would do nothing is disabled.
void TImageForm::updateCommands() {
    const bool picture = viewMode_ == ViewMode::Picture;
    pictureAction_->setEnabled(picture);
    utf8Action_->setEnabled(!picture);
    ansiAction_->setEnabled(!picture);
    const bool clicked = clickedRow_ >= 0 && iconList_->isVisibleTo(this);
    saveAllIconsAction_->setEnabled(clicked && !rowIcons_.empty());
    saveOneIconAction_->setEnabled(clicked);
    saveAllBmpAction_->setEnabled(clicked);
    saveOneBmpAction_->setEnabled(clicked);
}

void TImageForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyTexts();
    applyStoredFont();
    if (!decided_) {
        decided_ = true;
        // Once the layout has given the boxes their sizes.
        QTimer::singleShot(0, this, [this] {
            hexPanel_->scrollBar()->setValue(0);
            VizsgalIndulaskor();
        });
    }
}

void TImageForm::applyStoredFont() {
    font_ = viewer::ViewerFont::stored(services_.configPath, viewer::ViewerFont::defaults());
    hexPanel_->setListFont(viewer::ViewerFont::toFont(font_), viewer::ViewerFont::color(font_));
    if (fontChosen_) {
        textView_->setTextFont(viewer::ViewerFont::toFont(font_), viewer::ViewerFont::color(font_));
    }
}

template <typename Work, typename Done> void TImageForm::runJob(Work work, Done done) {
    ++pending_;
    using Result = std::invoke_result_t<Work>;
    platform::runForWindow(*this, platform::ThreadPools::work(), std::move(work),
                           [this, done = std::move(done)](const Result& result) {
                               --pending_;
                               done(result);
                           });
}

void TImageForm::warning(const QString& message) {
    services_.dialogs.message(message, platform::MessageIcon::Warning, platform::Ok);
}

void TImageForm::showPanel(Panel panel) {
    picturePanel_->setVisible(panel == Panel::Picture);
    textPanel_->setVisible(panel == Panel::Text);
    hexPanel_->setVisible(panel == Panel::Hex);
    find_->setTarget(panel == Panel::Text  ? ViewerFind::Target::Text
                     : panel == Panel::Hex ? ViewerFind::Target::Hex
                                           : ViewerFind::Target::None,
                     myImageFileName_);
}

void TImageForm::VizsgalIndulaskor() {
    viewMode_ = viewer::modeForPath(myImageFileName_);
    pictureBox_->clearPicture();
    pictureShown_ = false;
    updateCommands();
    switch (viewMode_) {
    case ViewMode::Picture:
        showPanel(Panel::Picture);
        startPicture(true);
        break;
    case ViewMode::Text:
        showPanel(Panel::Text);
        // The name's exact bytes go to the loader, which says why a file that went away
        // cannot be shown (a check through QFileInfo would lose a name that is not UTF-8).
        setWindowTitle(myImageFileName_);
        loadText(viewer::TextLoader::Decoding::Default);
        textView_->setFocus();
        break;
    default:
        showPanel(Panel::Hex);
        setWindowTitle(myImageFileName_);
        Hexa();
        break;
    }
}

void TImageForm::startPicture(bool firstDisplay) {
    const unsigned generation = ++pictureGeneration_;
    const QString path = myImageFileName_;
    const QSize box = pictureBox_->size();
    const QSize strip = stripPanel_->size();
    runJob([path, box, strip] { return viewer::PictureLoader::load(path, box, strip); },
           [this, generation, firstDisplay](const viewer::PictureLoader::Result& result) {
               if (generation == pictureGeneration_) {
                   pictureDecoded(result, firstDisplay);
               }
           });
}

void TImageForm::pictureDecoded(const viewer::PictureLoader::Result& result, bool firstDisplay) {
    using Status = viewer::PictureLoader::Status;
    if (result.status == Status::Decoded) {
        pictureBox_->setPicture(result.image, result.layout);
        setWindowTitle(
            viewer::PictureLoader::caption(myImageFileName_, result.size, result.fileSize));
        const bool first = !pictureShown_;
        pictureShown_ = true;
        if (first) {
            VirtualisFileListKatt();
        }
        return;
    }
    if (!firstDisplay) {
        return; // the file changed under a resize: the picture shown stays
    }
    if (result.status == Status::Missing) {
        // A file that is gone counts as a picture; showing it is what fails.
        warning(myImageFileName_ + QLatin1Char('\r') + result.error);
        return;
    }
    const platform::Button answer = services_.dialogs.message(
        texts_.text("I Cant open this file: \r") + myImageFileName_ + QLatin1Char('\r') +
            texts_.text("Sould I try to open it with the default program?"),
        platform::MessageIcon::Question, platform::Yes | platform::No);
    if (answer == platform::Yes) {
        QString reason;
        if (services_.launcher.open(myImageFileName_, &reason) != 0) {
            warning(reason);
        }
    }
    if (answer == platform::Yes || answer == platform::No) {
        showPanel(Panel::Hex);
        Hexa();
        return;
    }
    // Closed without an answer: it counts as a picture, and showing it fails.
    warning(myImageFileName_ + QLatin1Char('\r') + result.error);
}

void TImageForm::loadText(viewer::TextLoader::Decoding decoding) {
    textView_->clear();
    const unsigned generation = ++textGeneration_;
    const QString path = myImageFileName_;
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    textView_->viewport()->setCursor(Qt::BusyCursor);
    runJob([path, decoding, stop] { return viewer::TextLoader::load(path, decoding, stop.get()); },
           [this, generation](const viewer::TextLoader::Result& result) {
               if (generation != textGeneration_) {
                   return;
               }
               textView_->viewport()->setCursor(Qt::IBeamCursor);
               if (result.error == EFBIG) {
                   // Too large to decode as a whole: the hex view shows any size. The status
                   // line is the icon listing's, so the reason is said in a box.
                   showPanel(Panel::Hex);
                   Hexa();
                   services_.dialogs.message(
                       texts_
                           .text("The file is larger than %1 MiB, too large for the text view: "
                                 "it is shown in hex.")
                           .arg(viewer::TextLoader::SizeLimit >> 20),
                       platform::MessageIcon::Information, platform::Ok);
               } else if (result.error != 0) {
                   if (result.error != ECANCELED) {
                       warning(viewer::ViewedFile::errorText(result.error));
                   }
               } else {
                   textView_->setDocument(result.document);
                   showPlace();
               }
           });
}

void TImageForm::showPlace() {
    if (!place_) {
        return;
    }
    const Place place = *place_;
    place_.reset();
    if (hexPanel_->isVisible()) {
        hexPanel_->showLine(place.offset / 16);
        return;
    }
    // The document keeps a long line in pieces: the line's first piece, then the piece the
    // column falls in.
    const viewer::TextDocument& document = textView_->document();
    qsizetype line = 0;
    for (qint64 seen = 1; seen < place.line && line < document.lineCount(); ++line) {
        if (!document.continues(line)) {
            ++seen;
        }
    }
    qsizetype column = place.column;
    while (line + 1 < document.lineCount() && document.continues(line) &&
           column > document.lineLength(line)) {
        column -= document.lineLength(line);
        ++line;
    }
    textView_->setCursorPosition({line, column});
    textView_->setCursorPosition({line, column + place.length}, true);
}

void TImageForm::KepClick() {
    if (viewMode_ != ViewMode::Picture) {
        return;
    }
    showPanel(Panel::Picture);
}

void TImageForm::Utf8Click() {
    if (viewMode_ == ViewMode::Picture) {
        return;
    }
    showPanel(Panel::Text);
    loadText(viewer::TextLoader::Decoding::Utf8);
}

void TImageForm::AnsiClick() {
    if (viewMode_ == ViewMode::Picture) {
        return;
    }
    showPanel(Panel::Text);
    loadText(viewer::TextLoader::Decoding::Default);
}

void TImageForm::Hexa() {
    showPanel(Panel::Hex);
    hexPanel_->scrollBar()->setValue(0);
    hexPanel_->percentLabel()->clear();
    if (myImageFileName_.isEmpty()) {
        services_.dialogs.message(texts_.text("File not Found"), platform::MessageIcon::None,
                                  platform::Ok);
    }
    const int error = hexDocument_->open(myImageFileName_);
    const qint64 size = hexDocument_->fileSize();
    const QString sizeText = platform::Formats::grouped(size);
    const QString rowsText = platform::Formats::grouped(size / 16);
    setWindowTitle(texts_.text("Lister - [%1]   FileSize: %2 bytes, number of rows: %3")
                       .arg(myImageFileName_, sizeText, rowsText));
    hexPanel_->documentOpened(hexPanel_->isVisible());
    if (error != 0 && !myImageFileName_.isEmpty()) {
        warning(viewer::ViewedFile::errorText(error));
    }
    showPlace();
    VirtualisFileListKatt();
}

void TImageForm::VirtualisFileListKatt() {
    iconList_->clear();
    rowIcons_.clear();
    clickedRow_ = -1;
    listingFinished_ = false;
    iconList_->show();
    image2_->setPixmap(fileIcon(myImageFileName_).pixmap(32, 32));
    status_[0]->setText(myImageFileName_);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    status_[1]->clear();
    status_[2]->clear();
    updateCommands();
    const unsigned generation = ++listingGeneration_;
    const QString path = myImageFileName_;
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    runJob([path, stop] { return viewer::IconListing::run(path, 32, stop.get()); },
           [this, generation](const viewer::IconListing::Result& result) {
               if (generation == listingGeneration_) {
                   listingDone(result);
               }
           });
}

void TImageForm::listingDone(const viewer::IconListing::Result& result) {
    if (result.stopped || stop_->load()) {
        return; // Esc: no summary, and the listing counts as unfinished
    }
    icons_ = result.icons;
    const int n = int(result.rows.size());
    iconList_->setVisible(n > 0);
    for (int i = 0; i < n; ++i) {
        const auto& row = result.rows[std::size_t(i)];
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(row.image)),
                                         texts_.text("Icon %1").arg(row.index));
        iconList_->addItem(item);
        rowIcons_.push_back(row.index);
        if (i > 0) {
            const int percent = i * 100 / n;
            progress_->setValue(percent);
            status_[2]->setText(progressText(percent));
        }
    }
    const QString found = texts_.text("%1 icons found").arg(n);
    status_[4]->setText(found);
    progress_->setValue(0);
    status_[1]->clear();
    status_[2]->clear();
    status_[0]->setText(myImageFileName_ + QStringLiteral(" - ") + found);
    listingFinished_ = true;
    status_[4]->clear();
    updateCommands();
}

void TImageForm::iconClicked(QListWidgetItem* item) {
    if (!item) {
        return;
    }
    clickedRow_ = iconList_->row(item);
    image3_->setPixmap(item->icon().pixmap(32, 32));
    status_[2]->setText(item->text());
    updateCommands();
}

QString TImageForm::askSavePrefix() {
    const QString chosen = services_.dialogs.saveFileName(
        texts_.text("Save Picture(s)"), services_.saveFolder,
        texts_.text("All (*.bmp *.ico);;Bitmaps (*.bmp);;Icons (*.ico)"));
    return chosen.isEmpty() ? QString() : viewer::IconSaveNames::prefix(chosen);
}

void TImageForm::SaveAllFileIcons() {
    if (rowIcons_.empty() || !iconList_->isVisible()) {
        return;
    }
    const QString prefix = askSavePrefix();
    if (prefix.isEmpty()) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int n = int(rowIcons_.size());
    for (int row = 0; row < n; ++row) {
        const int icon = rowIcons_[std::size_t(row)];
        image3_->setPixmap(iconList_->item(row)->icon().pixmap(32, 32));
        progress_->setValue(row + 1);
        if (row > 0) {
            progress_->setValue(row * 100 / n);
            status_[2]->setText(progressText(row * 100 / n));
        }
        const QByteArray bytes = icons_.icoFile(icon);
        if (bytes.isEmpty()) {
            continue;
        }
        const QString name = viewer::IconSaveNames::icon(prefix, icon);
        if (const int error = viewer::AtomicFile::write(name, bytes)) {
            setWindowTitle(texts_.text("Error- icon %1  ... %2: %3")
                               .arg(QString::number(icon), name, platform::systemErrorText(error)));
        }
    }
    QApplication::restoreOverrideCursor();
    progress_->setValue(0);
    status_[2]->clear();
    Q_EMIT panelsRefreshRequested();
}

void TImageForm::SaveOneIcon() {
    if (rowIcons_.empty() || !iconList_->isVisible() || clickedRow_ < 0) {
        return;
    }
    const QString prefix = askSavePrefix();
    if (!prefix.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int icon = rowIcons_[std::size_t(clickedRow_)];
        const QString name = viewer::IconSaveNames::icon(prefix, icon);
        const QByteArray bytes = icons_.icoFile(icon);
        const int error = bytes.isEmpty() ? EIO : viewer::AtomicFile::write(name, bytes);
        QApplication::restoreOverrideCursor();
        progress_->setValue(0);
        status_[2]->setText(QStringLiteral(" 100 %"));
        if (error != 0) {
            warning(texts_.text("Cannot write \"%1\"").arg(name) + QLatin1Char('\r') +
                    platform::systemErrorText(error));
        }
    }
    Q_EMIT panelsRefreshRequested();
}

void TImageForm::MentALLBMP() {
    if (iconList_->isVisible() && !rowIcons_.empty()) {
        const QString prefix = askSavePrefix();
        if (!prefix.isEmpty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const int n = int(rowIcons_.size());
            for (int row = 0; row < n; ++row) {
                const int icon = rowIcons_[std::size_t(row)];
                const QString name = viewer::IconSaveNames::numberedBitmap(prefix, icon);
                const QByteArray bytes = icons_.bmpFile(icon);
                const int error = bytes.isEmpty() ? EIO : viewer::AtomicFile::write(name, bytes);
                if (error != 0) {
                    setWindowTitle(
                        texts_.text("Error- icon %1  ... %2: %3")
                            .arg(QString::number(icon), name, platform::systemErrorText(error)));
                }
                if (row > 0) {
                    progress_->setValue(row * 100 / n);
                    status_[2]->setText(progressText(row * 100 / n));
                }
            }
            QApplication::restoreOverrideCursor();
            progress_->setValue(0);
            status_[2]->clear();
        }
    }
    Q_EMIT panelsRefreshRequested();
}

void TImageForm::SaveIconToBMP() {
    if (iconList_->isVisible() && clickedRow_ >= 0) {
        const QString prefix = askSavePrefix();
        if (!prefix.isEmpty()) {
            const int icon = rowIcons_[std::size_t(clickedRow_)];
            const QString name = viewer::IconSaveNames::bitmap(prefix);
            const QByteArray bytes = icons_.bmpFile(icon);
            const int error = bytes.isEmpty() ? EIO : viewer::AtomicFile::write(name, bytes);
            status_[2]->clear();
            if (error != 0) {
                warning(texts_.text("Cannot write \"%1\"").arg(name) + QLatin1Char('\r') +
                        platform::systemErrorText(error));
            }
        }
    }
    Q_EMIT panelsRefreshRequested();
}

void TImageForm::BetukClick() {
    const FontSetting stored = viewer::ViewerFont::stored(
        services_.configPath, viewer::ViewerFont::fromFont(hexPanel_->list()->font(), font_));
    // Apply shows the font in the hex list at once; OK keeps it for both views.
    const std::optional<QFont> chosen =
        chooseFont(viewer::ViewerFont::toFont(stored), [this, stored](const QFont& applied) {
            hexPanel_->setListFont(applied, viewer::ViewerFont::color(stored));
        });
    if (chosen) {
        font_ = viewer::ViewerFont::fromFont(*chosen, stored);
        fontChosen_ = true;
        QString error;
        if (!viewer::ViewerFont::store(services_.configPath, font_, &error)) {
            warning(error);
        }
        const QFont font = viewer::ViewerFont::toFont(font_);
        hexPanel_->setListFont(font, viewer::ViewerFont::color(font_));
        textView_->setTextFont(font, viewer::ViewerFont::color(font_));
    }
    hexPanel_->list()->viewport()->update();
}

bool TImageForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictureBox_ && event->type() == QEvent::Resize && pictureShown_) {
        resizeTimer_.start();
    }
    return QDialog::eventFilter(watched, event);
}

void TImageForm::cleanUp() {
    find_->stop();
    stop_->store(true);
    hexDocument_->close();
    hexPanel_->documentOpened(false);
    viewMode_ = ViewMode::None;
    textView_->clear();
    clickedRow_ = -1;
    listingFinished_ = false;
    iconList_->clear();
    rowIcons_.clear();
    updateCommands();
}

void TImageForm::reject() {
    // Esc stops a search first; the next one closes the window.
    if (find_->running()) {
        find_->stop();
        return;
    }
    cleanUp();
    QDialog::reject();
}

void TImageForm::closeEvent(QCloseEvent* event) {
    cleanUp();
    QDialog::closeEvent(event);
}
