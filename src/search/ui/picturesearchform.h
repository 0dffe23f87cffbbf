#pragma once
// The picture search window (TkepkeresoForm): "Start" walks the folder tree below a folder on
// a worker and lists every picture as a 90 x 60 thumbnail on the left, made by a small pool of
// workers for the rows on screen first; the selected picture is shown large on the right,
// zoomed with the keypad or the wheel and dragged with the mouse. From the list the pictures
// open, go to the clipboard, show their properties or are deleted.
#include "platform/path.h"
#include "search/picturelistmodel.h"
#include "search/picturepreview.h"
#include "search/picturesearchrun.h"
#include "search/picturethumbnailqueue.h"
#include "search/picturezoom.h"

#include "platform/texts.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class LanguageTable;
class PictureSearchBox;
class QAction;
class QLabel;
class QListView;
class QPushButton;
class QSplitter;

namespace platform {
class Dialogs;
class Launcher;
class ThumbnailCache;
} // namespace platform

struct PictureSearchServices {
    platform::Dialogs& dialogs;
    platform::Launcher& launcher;
    const LanguageTable& language;
    bool english = false;
    QString folder;    // the active panel's folder: where the walk starts
    QString cacheRoot; // the desktop's thumbnail cache; empty: no cache
};

class TkepkeresoForm : public QDialog {
    Q_OBJECT
public:
    explicit TkepkeresoForm(const PictureSearchServices& services, QWidget* parent = nullptr);
    ~TkepkeresoForm() override;

    bool searching() const { return searching_; }
    search::PictureListModel& model() { return model_; }
    QListView* list() const { return list_; }
    QPushButton* startButton() const { return startButton_; }
    QLabel* statusPanel(int index) const { return status_[index]; }
    PictureSearchBox* pictureBox() const { return pictureBox_; }
    QWidget* pictureArea() const { return pictureArea_; }
    const search::PictureZoom& zoom() const { return zoom_; }
    // Work still running on a worker for the large picture.
    bool previewBusy() const { return previewPending_ > 0; }
    // Rows whose thumbnails are not made yet.
    int thumbnailsWaiting() const { return thumbnails_->waiting(); }
    search::PictureZoom::Geometry geometry() const;

    QAction* propertiesAction() const { return propertiesAction_; }
    QAction* runAction() const { return runAction_; }
    QAction* copyAction() const { return copyAction_; }
    QAction* deleteAction() const { return deleteAction_; }

    // The "Start" button: starts a search, or stops the running one.
    void startOrStop();
    void zoomIn();
    void zoomOut();
    // The selected picture large (a click, a navigation key released).
    void showSelected();

Q_SIGNALS:
    // Pictures were deleted: the main window reads its panels again.
    void panelsRefreshRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildActions();
    void startSearch();
    void stopSearch();
    void searchFinished();
    void updateVisibleRows();
    void previewLoaded(const search::PicturePreview::Result& result, const QString& path);
    void placeBox();
    void refinePicture();
    std::vector<int> selectedRows() const;
    int currentPictureRow() const;
    void openPicture(int row);
    void showProperties();
    void runSelected();
    void copySelected();
    void deleteSelected();
    void warning(const QString& text);
    // Opens file with the application for the picture type its name says.
    void openWithItsApplication(const platform::Path& file);

    PictureSearchServices services_;
    platform::Texts texts_;
    search::PictureListModel model_;
    search::PictureSearchRun run_;
    search::PictureThumbnailQueue* thumbnails_ = nullptr;
    search::PictureZoom zoom_;
    bool searching_ = false;
    bool closing_ = false;
    QString shownPath_;
    unsigned previewGeneration_ = 0;
    int previewPending_ = 0;
    QTimer visibleTimer_;
    QTimer refineTimer_;

    QWidget* leftPanel_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QListView* list_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* pictureArea_ = nullptr;
    PictureSearchBox* pictureBox_ = nullptr;
    QLabel* status_[5] = {};
    QAction* propertiesAction_ = nullptr;
    QAction* runAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
};
