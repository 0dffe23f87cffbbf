#pragma once
// The quick view (Ctrl+Q): in place of the other panel, the file under the active panel's
// cursor as the viewer would show it (a picture, a text, or hex), with its name and size above.
// Each file is read on a thread of its own (QuickViewLoader), so a drive that does not answer
// holds up nothing but its own load, and a load the cursor has left behind is dropped.
#include "viewer/hexdocument.h"
#include "viewer/quickviewloader.h"

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>

class HexPanel;
class PictureBox;
class QLabel;
class QStackedWidget;
class TextView;

class QuickViewPanel : public QWidget {
    Q_OBJECT
public:
    explicit QuickViewPanel(QWidget* parent = nullptr);
    ~QuickViewPanel() override;

    // Shows the file at path once it is read; what was shown stays until then, and a read that
    // takes long says so.
    void showFile(const QString& path);
    // Shows a line of text in place of a file (a folder, "..", a place).
    void showMessage(const QString& caption, const QString& text);

    const QString& shownPath() const { return path_; }
    bool loading() const { return loading_; }
    QLabel* caption() const { return caption_; }
    QLabel* message() const { return message_; }
    PictureBox* pictureBox() const { return picture_; }
    TextView* textView() const { return text_; }
    HexPanel* hexPanel() const { return hex_; }
    // The page in front: the message, the picture, the text or the hex view.
    QWidget* currentPage() const;
    // Where the keyboard goes in the quick view (Tab from the panel).
    QWidget* focusTarget() const;

Q_SIGNALS:
    // Tab in the quick view: the keyboard goes back to the panel.
    void leaveRequested();
    // A file's load ended and its content is shown.
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loaded(unsigned generation, const viewer::QuickViewLoader::Result& result);
    void stopLoad();

    QLabel* caption_;
    QStackedWidget* pages_;
    QLabel* message_;
    PictureBox* picture_;
    TextView* text_;
    viewer::HexDocument document_;
    HexPanel* hex_;
    QTimer slow_;
    QString path_;
    bool loading_ = false;
    unsigned generation_ = 0;
    std::shared_ptr<std::atomic<bool>> stop_;
};
