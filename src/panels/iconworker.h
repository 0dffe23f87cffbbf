#pragma once
// The icons that need the file itself read, fetched on a worker of the panel's own: a Windows
// program's or icon file's first icon, the icon that a desktop entry names. The worker works on
// its own list of rows and paths; the panel applies a result only to the listing the list was
// taken from (its read count), so an icon never lands on the row of another folder.
#include "panels/fileentry.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IconWorker : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        None,
        Program,      // exe, dll, ico: the first icon inside
        DesktopEntry, // .desktop: the icon its Icon= key names
    };
    struct Item {
        int row = 0;
        QString path;
        Kind kind = Kind::None;
    };
    struct Icon {
        std::vector<QImage> images; // the icon at the list's sizes; none: see iconName
        QString iconName;           // a theme icon name; empty with no images: none found
    };
    // Reads one icon; called on the worker thread.
    using Reader = std::function<Icon(const Item& item)>;

    explicit IconWorker(QObject* parent = nullptr);
    ~IconWorker() override;

    // Which entries the worker does; None for every other.
    static Kind kindOf(const TFileEntry& entry);
    // The icons of the file, as the panels show them.
    static Icon readIcon(const Item& item);
    // The icon named by the Icon= key of a desktop entry's text.
    static QString desktopEntryIcon(const QByteArray& text);

    // Tests read icons their own way.
    void setReader(Reader reader) { reader_ = std::move(reader); }

    // Stops the worker under way and starts one for items, tagged with generation. Nothing
    // starts for no items.
    void start(std::vector<Item> items, unsigned generation);
    // Asks the worker under way to stop: it ends at its next item. A result it is making
    // still arrives, tagged with its generation.
    void stop();
    bool isRunning() const { return running_ > 0; }

Q_SIGNALS:
    // On the main thread, in the order of the items.
    void iconRead(unsigned generation, int row, const IconWorker::Icon& icon);
    // The worker tagged generation ended (after its last result).
    void finished(unsigned generation);

private:
    Reader reader_;
    std::shared_ptr<std::atomic<bool>> stop_;
    int running_ = 0;
};
