#pragma once
// The properties window of one item, of several items, or of a drive. The items are read on a
// worker with a deadline: the window opens at once, and says so when their drive does not
// answer. Folder sizes are summed by a job of the window's own on a worker; the window shows
// that it is summing, never waits for it, and closing the window stops it. Each value sits in a
// label whose object name says what it is ("size", "type", "created", ...), so tests and screen
// readers find it.
#include "platform/itemproperties.h"
#include "platform/texts.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

class QFormLayout;
class QProgressBar;

namespace platform {
class Job;
}

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // Items: one path shows that item, several show their count and total size.
    PropertiesDialog(const QStringList& paths, bool english, QWidget* parent = nullptr);
    // A drive.
    PropertiesDialog(const platform::DriveProperties& drive, bool english,
                     QWidget* parent = nullptr);
    ~PropertiesDialog() override;

    // The text shown for a value, empty when the window has no such row.
    QString value(const QString& name) const;
    // Whether the items are still being read.
    bool reading() const { return reading_; }
    // Whether folder sizes are still being summed.
    bool summing() const;

Q_SIGNALS:
    // The items were read (or their drive did not answer) and their rows are shown.
    void itemsRead();
    void sumDone();

private:
    // Adds a value row at the form's row at (the end: -1).
    void addRow(const QString& name, const QString& label, const QString& value, int at = -1);
    void setValue(const QString& name, const QString& value);
    void fitWidth();
    void showItem(const platform::ItemProperties& item);
    void showItems(const std::vector<platform::ItemProperties>& items);
    void startSum(const QStringList& folders, std::uint64_t fileBytes);
    // Sizes as the panels show them: digit groups, then a short form ("1,234,567 (1.18 MiB)").
    QString sizeText(std::uint64_t bytes) const;

    platform::Texts texts_;
    bool reading_ = false;
    QFormLayout* form_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::unique_ptr<platform::Job> sumJob_;
};

// Shows the properties window for paths, not modal: one item, or the combined window for
// several. For the viewer, the searches and the panels.
void showProperties(QWidget* parent, const QStringList& paths, bool english);
// The same for a drive.
void showDriveProperties(QWidget* parent, const platform::DriveProperties& drive, bool english);
