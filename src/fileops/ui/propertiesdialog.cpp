#include "fileops/ui/propertiesdialog.h"

#include "panels/foldersize.h"
#include "platform/deadlinecall.h"
#include "platform/formats.h"
#include "platform/job.h"
#include "platform/path.h"
#include "platform/systemerror.h"
#include "platform/texts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

namespace {

// A value on one line: too long for the window, it is elided in the middle (the ends of a path
// say most) and shown whole in its tooltip; the window's width does not depend on it.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    ValueLabel(const QString& text, QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFullText(text);
    }

    QString fullText() const { return full_; }
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        elide();
    }
    // Pixels the whole text needs on one line.
    int fullWidth() const { return fontMetrics().horizontalAdvance(full_); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() {
        const QString shown =
            fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width());
        if (shown != text()) {
            setText(shown);
        }
    }

    QString full_;
};

} // namespace

QString PropertiesDialog::sizeText(std::uint64_t bytes) const {
    // Under a KiB the count of bytes is all there is to say, with its unit.
    if (bytes < 1024) {
        return texts_.size(bytes);
    }
    return platform::Formats::grouped(qint64(bytes)) + QStringLiteral(" (") + texts_.size(bytes) +
           QLatin1Char(')');
}

PropertiesDialog::PropertiesDialog(const QStringList& paths, bool english, QWidget* parent)
    : QDialog(parent), texts_(english) {
    setObjectName(QStringLiteral("PropertiesDialog"));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->hide();
    layout->addWidget(progress_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The items are read on a worker: they may sit on a mount that does not answer.
    setWindowTitle(paths.size() == 1 ? texts_.text("Properties of ") +
                                           platform::Path::fromString(paths.front()).fileName()
                                     : texts_.text("Properties of %1 items").arg(paths.size()));
    auto* read = new platform::DeadlineCall(this);
    reading_ = true;
    read->start<std::vector<platform::ItemProperties>>(
        paths.front(),
        [paths] {
            std::vector<platform::ItemProperties> items;
            items.reserve(std::size_t(paths.size()));
            for (const QString& path : paths) {
                items.push_back(platform::ItemProperties::read(path));
            }
            return items;
        },
        [this](std::optional<std::vector<platform::ItemProperties>> items) {
            reading_ = false;
            if (!items) {
                addRow(QStringLiteral("error"), texts_.text("Error:"),
                       texts_.text("(the drive does not answer)"));
            } else if (items->size() == 1) {
                showItem(items->front());
            } else {
                showItems(*items);
            }
            fitWidth();
            Q_EMIT itemsRead();
        });
    fitWidth();
}

PropertiesDialog::PropertiesDialog(const platform::DriveProperties& drive, bool english,
                                   QWidget* parent)
    : QDialog(parent), texts_(english) {
    setObjectName(QStringLiteral("PropertiesDialog"));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const platform::Volume& v = drive.volume;
    setWindowTitle(texts_.text("Properties of ") + v.mountPoint);
    addRow(QStringLiteral("label"), texts_.text("Label:"), v.label);
    addRow(QStringLiteral("mountPoint"), texts_.text("Mount point:"), v.mountPoint);
    addRow(QStringLiteral("device"), texts_.text("Device:"), v.device);
    addRow(QStringLiteral("fsType"), texts_.text("File system:"), v.fsType);
    if (drive.space) {
        const std::uint64_t total = drive.space->totalBytes;
        const std::uint64_t free = drive.space->freeBytes;
        addRow(QStringLiteral("capacity"), texts_.text("Capacity:"), sizeText(total));
        addRow(QStringLiteral("used"), texts_.text("Used:"),
               sizeText(total >= free ? total - free : 0));
        addRow(QStringLiteral("free"), texts_.text("Free:"), sizeText(free));
    } else {
        addRow(QStringLiteral("capacity"), texts_.text("Capacity:"),
               texts_.text("(the drive does not answer)"));
    }
    fitWidth();
}

PropertiesDialog::~PropertiesDialog() = default;

void PropertiesDialog::addRow(const QString& name, const QString& label, const QString& value,
                              int at) {
    auto* field = new ValueLabel(value, this);
    field->setObjectName(name);
    form_->insertRow(at, label, field);
}

void PropertiesDialog::setValue(const QString& name, const QString& value) {
    if (auto* field = findChild<ValueLabel*>(name)) {
        field->setFullText(value);
    }
}

QString PropertiesDialog::value(const QString& name) const {
    const auto* field = findChild<ValueLabel*>(name);
    return field ? field->fullText() : QString();
}

void PropertiesDialog::fitWidth() {
    // Wide enough for usual paths and values on one line, and for the title; longer ones are
    // elided rather than widening the window past a comfortable reading width.
    const QFontMetrics metrics = fontMetrics();
    const int character = metrics.averageCharWidth();
    int values = 0;
    for (const ValueLabel* field : findChildren<ValueLabel*>()) {
        values = std::max(values, field->fullWidth());
    }
    values = std::clamp(values + character, 36 * character, 72 * character);
    const int title = metrics.horizontalAdvance(windowTitle()) + 12 * character;
    resize(std::max({sizeHint().width() + values, title, minimumSizeHint().width()}),
           sizeHint().height());
}

bool PropertiesDialog::summing() const {
    return sumJob_ && sumJob_->isRunning();
}

void PropertiesDialog::showItem(const platform::ItemProperties& p) {
    setWindowTitle(texts_.text("Properties of ") + p.name);
    addRow(QStringLiteral("name"), texts_.text("Name:"), p.name);
    if (p.error != 0) {
        addRow(QStringLiteral("error"), texts_.text("Error:"), platform::systemErrorText(p.error));
        return;
    }
    addRow(QStringLiteral("type"), texts_.text("Type:"),
           p.isLink ? texts_.text("Link to ") + p.typeName : p.typeName);
    addRow(QStringLiteral("location"), texts_.text("Location:"), p.location);
    if (p.isLink) {
        addRow(QStringLiteral("linkTarget"), texts_.text("Link target:"), p.linkTarget);
    }
    if (p.isFolder && !p.isLink) {
        addRow(QStringLiteral("size"), texts_.text("Size:"), QString());
        addRow(QStringLiteral("contents"), texts_.text("Contents:"), QString());
        startSum({p.path}, 0);
    } else {
        addRow(QStringLiteral("size"), texts_.text("Size:"), sizeText(p.size));
    }
    addRow(QStringLiteral("modified"), texts_.text("Modified:"),
           platform::Formats::dateTimeSeconds(p.modified));
    addRow(QStringLiteral("accessed"), texts_.text("Accessed:"),
           platform::Formats::dateTimeSeconds(p.accessed));
    addRow(QStringLiteral("created"), texts_.text("Created:"),
           p.created.isValid() ? platform::Formats::dateTimeSeconds(p.created)
                               : texts_.text("(not known)"));
    addRow(QStringLiteral("permissions"), texts_.text("Permissions:"),
           platform::ItemProperties::permissionText(p.mode) + QStringLiteral("  (") +
               QString::number(p.mode & 07777, 8).rightJustified(4, QLatin1Char('0')) +
               QLatin1Char(')'));
    addRow(QStringLiteral("owner"), texts_.text("Owner:"), p.owner + QLatin1Char(':') + p.group);
}

void PropertiesDialog::showItems(const std::vector<platform::ItemProperties>& items) {
    int files = 0;
    int folders = 0;
    std::uint64_t bytes = 0;
    QStringList toSum;
    QString location = items.front().location;
    for (const platform::ItemProperties& p : items) {
        if (p.location != location) {
            location.clear();
        }
        if (p.isFolder && !p.isLink) {
            ++folders;
            toSum << p.path;
        } else {
            ++files;
            bytes += p.size;
        }
    }
    addRow(QStringLiteral("count"), texts_.text("Items:"),
           texts_.text("%1 files, %2 folders").arg(files).arg(folders));
    if (!location.isEmpty()) {
        addRow(QStringLiteral("location"), texts_.text("Location:"), location);
    }
    addRow(QStringLiteral("size"), texts_.text("Total size:"), sizeText(bytes));
    if (!toSum.isEmpty()) {
        startSum(toSum, bytes);
    }
}

void PropertiesDialog::startSum(const QStringList& folders, std::uint64_t fileBytes) {
    struct Totals {
        std::uint64_t bytes = 0;
        std::uint64_t unreadable = 0;
        QString firstReason;
        qsizetype entries = -1; // direct entries of a single folder
    };
    auto totals = std::make_shared<Totals>();
    sumJob_ = std::make_unique<platform::Job>(
        platform::JobKind::FolderSize, folders, QString(),
        [totals, folders](const platform::StopToken& stop) {
            platform::OperationResult result;
            for (const QString& folder : folders) {
                const FolderSize::Result sum = FolderSize::sum(folder, *stop.flag());
                totals->bytes += sum.bytes;
                totals->unreadable += sum.unreadable;
                if (totals->firstReason.isEmpty() && !sum.firstReason.isEmpty()) {
                    totals->firstReason =
                        sum.firstUnreadable.displayText() + QStringLiteral(": ") + sum.firstReason;
                }
                if (sum.stopped) {
                    result.cancelled = result.aborted = true;
                    return result;
                }
            }
            if (folders.size() == 1) {
                totals->entries = qsizetype(QDir(folders.front())
                                                .entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot)
                                                .size());
            }
            return result;
        });
    setValue(QStringLiteral("size"), texts_.text("summing ..."));
    progress_->show();
    connect(sumJob_.get(), &platform::Job::finished, this, [this, totals, fileBytes] {
        progress_->hide();
        setValue(QStringLiteral("size"), sizeText(fileBytes + totals->bytes));
        if (totals->unreadable > 0) {
            int row = -1;
            QFormLayout::ItemRole role{};
            form_->getWidgetPosition(findChild<QWidget*>(QStringLiteral("size")), &row, &role);
            addRow(
                QStringLiteral("unreadable"), texts_.text("Not read:"),
                texts_.text("%1 items, first: %2").arg(totals->unreadable).arg(totals->firstReason),
                row < 0 ? -1 : row + 1);
        }
        setValue(QStringLiteral("contents"),
                 totals->entries >= 0 ? texts_.text("%1 items").arg(totals->entries) : QString());
        Q_EMIT sumDone();
    });
    sumJob_->start();
}

void showProperties(QWidget* parent, const QStringList& paths, bool english) {
    if (paths.isEmpty()) {
        return;
    }
    auto* dialog = new PropertiesDialog(paths, english, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void showDriveProperties(QWidget* parent, const platform::DriveProperties& drive, bool english) {
    auto* dialog = new PropertiesDialog(drive, english, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

#include "propertiesdialog.moc"
