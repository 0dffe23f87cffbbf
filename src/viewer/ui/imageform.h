#pragma once
// The viewer window (F3): one file as a picture, as text or in hex, chosen by its extension,
// with the icons the file holds in a strip at the top. Decoding, loading and icon listing run
// on workers; the window only takes their results, so it stays responsive on any file.
#include "viewer/filesequence.h"
#include "viewer/iconlisting.h"
#include "viewer/pictureloader.h"
#include "viewer/textloader.h"
#include "viewer/viewmode.h"

#include "platform/texts.h"
#include "settings/configfile.h"

#include <QDialog>
#include <QFont>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class HexPanel;
class LanguageTable;
class PictureBox;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QSplitter;
class TextView;
class ViewerFind;

namespace platform {
class Dialogs;
class Launcher;
} // namespace platform

namespace viewer {
class HexDocument;
} // namespace viewer

struct ViewerServices {
    platform::Dialogs& dialogs;
    platform::Launcher& launcher;
    const LanguageTable& language;
    bool english = false;
    QString configPath; // the configuration file: the font lives in its section "ImageForm"
    QString saveFolder; // where the save dialog starts: the other panel's folder
    // The files of the panel the viewer was opened from, in its order: N and P show the next
    // and the previous one.
    QStringList panelFiles = {};
};

class TImageForm : public QDialog {
    Q_OBJECT
public:
    // centreOn: the window the viewer opens centred on (it is not owned by it).
    TImageForm(const QString& path, const ViewerServices& services, QWidget* centreOn = nullptr);
    ~TImageForm() override;

    viewer::ViewMode viewMode() const { return viewMode_; }
    const QString& fileName() const { return myImageFileName_; }
    // Work still running on a worker (decoding, loading, listing icons).
    bool busy() const { return pending_ > 0; }
    bool iconListingFinished() const { return listingFinished_; }

    QWidget* picturePanel() const { return picturePanel_; }
    PictureBox* pictureBox() const { return pictureBox_; }
    QWidget* textPanel() const { return textPanel_; }
    TextView* textView() const { return textView_; }
    QWidget* hexPanelWidget() const;
    HexPanel* hexPanel() const { return hexPanel_; }
    QListWidget* iconList() const { return iconList_; }
    QLabel* fileIconBox() const { return image2_; }
    QLabel* clickedIconBox() const { return image3_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* statusPanel(int index) const { return status_[index]; }
    QSize stripPanelSize() const;

    QAction* pictureAction() const { return pictureAction_; }
    QAction* utf8Action() const { return utf8Action_; }
    QAction* ansiAction() const { return ansiAction_; }
    QAction* hexAction() const { return hexAction_; }
    QAction* fontAction() const { return fontAction_; }
    QAction* saveAllIconsAction() const { return saveAllIconsAction_; }
    QAction* saveOneIconAction() const { return saveOneIconAction_; }
    QAction* saveAllBmpAction() const { return saveAllBmpAction_; }
    QAction* saveOneBmpAction() const { return saveOneBmpAction_; }
    // Find (Ctrl+F, F7, F3, Shift+F3) in the text and the hex view.
    ViewerFind* find() const { return find_; }
    // N and P (also Ctrl+Right and Ctrl+Left, and Alt+Right and Alt+Left, which the text view
    // leaves free as it takes letters and word moves): the panel's next and previous file.
    QAction* nextFileAction() const { return nextFileAction_; }
    QAction* previousFileAction() const { return previousFileAction_; }
    // Shows another file in this window, as F3 on it would.
    void showFile(const QString& path);

    // The font question of "Betük": apply is called for each press of Apply. Tests replace it.
    std::function<std::optional<QFont>(const QFont& initial,
                                       const std::function<void(const QFont&)>& apply)>
        chooseFont;

    // Where the view opens: in the text view the characters from column (UTF-16 units of the
    // whole line, 1-based line number) selected; in the hex view the line of offset. Taken
    // once, when the file is first shown (a text search's match).
    struct Place {
        qint64 line = 0;
        int column = 0;
        int length = 0;
        qint64 offset = 0;
    };
    void openAt(const Place& place) { place_ = place; }

    // The menu commands.
    void KepClick();
    void Utf8Click();
    void AnsiClick();
    void Hexa();
    void BetukClick();
    void SaveAllFileIcons();
    void SaveOneIcon();
    void MentALLBMP();
    void SaveIconToBMP();

Q_SIGNALS:
    // After a save: the main window reads its panels again.
    void panelsRefreshRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Panel { Picture, Text, Hex };

    void buildWidgets();
    void buildMenus();
    void applyTexts();
    void placeOver(QWidget* window);
    void VizsgalIndulaskor();
    void showPanel(Panel panel);
    void startPicture(bool firstDisplay);
    void pictureDecoded(const viewer::PictureLoader::Result& result, bool firstDisplay);
    void askAboutPicture();
    void loadText(viewer::TextLoader::Decoding decoding);
    void VirtualisFileListKatt();
    void listingDone(const viewer::IconListing::Result& result);
    void iconClicked(QListWidgetItem* item);
    QString askSavePrefix();
    void applyStoredFont();
    void showPlace();
    void warning(const QString& text);
    void updateCommands();
    void cleanUp();
    void stepFile(bool forward);
    void updateFileActions();
    QString text(int line, const QString& builtIn) const;
    template <typename Work, typename Done> void runJob(Work work, Done done);

    ViewerServices services_;
    std::optional<Place> place_;
    platform::Texts texts_;
    QString myImageFileName_;
    viewer::FileSequence files_;
    viewer::ViewMode viewMode_ = viewer::ViewMode::None;
    std::unique_ptr<viewer::HexDocument> hexDocument_;
    viewer::IconResources icons_;
    std::vector<int> rowIcons_; // the icon number of each row of the strip
    int clickedRow_ = -1;
    FontSetting font_;
    bool fontChosen_ = false;
    bool decided_ = false;
    bool pictureShown_ = false;
    bool listingFinished_ = false;
    std::shared_ptr<std::atomic<bool>> stop_;
    int pending_ = 0;
    unsigned pictureGeneration_ = 0;
    unsigned textGeneration_ = 0;
    unsigned listingGeneration_ = 0;
    QTimer resizeTimer_;

    QSplitter* splitter_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* stripPanel_ = nullptr;
    QListWidget* iconList_ = nullptr;
    QLabel* image2_ = nullptr;
    QLabel* image3_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_[6] = {};
    QWidget* picturePanel_ = nullptr;
    PictureBox* pictureBox_ = nullptr;
    QWidget* textPanel_ = nullptr;
    TextView* textView_ = nullptr;
    HexPanel* hexPanel_ = nullptr;

    QMenu* textMenu_ = nullptr;
    QMenu* saveMenu_ = nullptr;
    QAction* pictureAction_ = nullptr;
    QAction* textTextAction_ = nullptr;
    QAction* utf8Action_ = nullptr;
    QAction* ansiAction_ = nullptr;
    QAction* hexAction_ = nullptr;
    QAction* fontAction_ = nullptr;
    QAction* saveAllIconsAction_ = nullptr;
    QAction* saveOneIconAction_ = nullptr;
    QAction* saveAllBmpAction_ = nullptr;
    QAction* saveOneBmpAction_ = nullptr;
    ViewerFind* find_ = nullptr;
    QAction* nextFileAction_ = nullptr;
    QAction* previousFileAction_ = nullptr;
};
