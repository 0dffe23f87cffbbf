#include "stylescene.h"

#include "support/panelwait.h"

#include "app/mainform.h"
#include "app/settingscommands.h"
#include "settings/configfile.h"
#include "settings/contrast.h"
#include "settings/ui/setform.h"
#include "settings/ui/switchbutton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>

#include <unistd.h>

namespace {

QFont savedFont;

void writeFile(const QString& path, const QByteArray& bytes = "text\n") {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

// Where widget stands in the picture of window.
QRect inWindow(const QWidget* widget, const QRect& rect, const QWidget* window) {
    return rect.translated(widget->mapTo(window, QPoint(0, 0)));
}

// The box a single line of text takes when it is aligned in container.
QRect textBox(const QWidget* widget, const QString& text, const QRect& container,
              Qt::Alignment alignment) {
    const QFontMetrics metrics = widget->fontMetrics();
    const QRect box = QStyle::alignedRect(Qt::LeftToRight, alignment,
                                          metrics.size(Qt::TextSingleLine, text), container);
    // A margin of background around the glyphs.
    return box.adjusted(-2, -1, 2, 1).intersected(container.adjusted(-2, -1, 2, 1));
}

QRect buttonText(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return textBox(button, button->text(), contents, Qt::AlignCenter);
}

int rowOf(const QAbstractItemView* list, const QString& name) {
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            return row;
        }
    }
    return -1;
}

// The date column holds nothing but text.
QRect dateCell(const QAbstractItemView* list, int row) {
    return list->visualRect(list->model()->index(row, 3)).adjusted(2, 1, -2, -1);
}

} // namespace

StyleScene::StyleScene(bool largeText)
    : largeText_(largeText), dir_(QDir::tempPath() + QStringLiteral("/files-XXXXXX")) {
    savedFont = QApplication::font();
    if (largeText_) {
        QFont bold(QStringLiteral("DejaVu Sans"), 16);
        bold.setBold(true);
        QApplication::setFont(bold);
    }
    drive_ = dir_.path() + QStringLiteral("/MEDIA");
    fillFolder();
    platform::Volume root;
    root.mountPoint = QStringLiteral("/");
    platform::Volume media;
    media.mountPoint = drive_;
    media.label = QStringLiteral("MEDIA");
    volumes_.list = {{root, platform::SpaceInfo{1 << 30, 4LL << 30}},
                     {media, platform::SpaceInfo{512LL << 20, 2LL << 30}}};

    ConfigFile::createConfigFolder();
    writeFile(ConfigFile::configFilePath(),
              ("[MainForm]\nBalDrive=" + drive_ + "\nBalDirectory=" + drive_ + "\nJobbDrive=" +
               drive_ + "\nJobbDirectory=" + drive_ + "/Documents\n[lang]\ntype=1\n" +
               "[OrlaFont]\nName=DejaVu Sans\nSize=" + (largeText_ ? "16" : "9") + "\n")
                  .toUtf8());
    form_ = std::make_unique<MainForm>(MainFormServices{volumes_, dialogs_, launcher_});
    form_->resize(1000, 620);
    form_->show();
    // Both panels are read on workers; the pictures need their rows.
    waitUntil([this] {
        return !form_->leftPanel()->panel().isReading() &&
               !form_->rightPanel()->panel().isReading() &&
               !form_->leftPanel()->panel().state().entries.empty();
    });
    settle();
    if (largeText_) {
        for (PanelWidget* w : {form_->leftPanel(), form_->rightPanel()}) {
            w->list()->setFont(QApplication::font());
        }
    }
    PanelWidget* left = form_->leftPanel();
    form_->setActivePanel(left);
    left->selectRow(rowOf(left->list(), QStringLiteral("report")));
    left->list()->setFocus();
    settle();
}

StyleScene::~StyleScene() {
    form_.reset();
    QFile::remove(ConfigFile::configFilePath());
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    QApplication::setFont(savedFont);
}

void StyleScene::fillFolder() {
    QDir().mkpath(drive_);
    for (const char* folder : {"Documents", "Music", "Pictures"}) {
        QDir(drive_).mkpath(QString::fromLatin1(folder));
    }
    for (const char* file : {"notes.md", "report.txt", ".hidden", "photo.jpg", "budget.ods"}) {
        writeFile(drive_ + u'/' + QString::fromLatin1(file));
    }
    writeFile(drive_ + QStringLiteral("/Documents/letter.odt"));
}

void StyleScene::settle() {
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        usleep(2000);
    }
}

void StyleScene::apply(int index) {
    form_->settingsCommands()->applyStyle(index);
    settle();
}

QImage StyleScene::mainWindow() {
    return form_->grab().toImage();
}

QImage StyleScene::overview(int width) {
    QImage picture = mainWindow().convertToFormat(QImage::Format_RGB32);
    TSetForm* dialog = form_->settingsCommands()->dialog();
    form_->settingsCommands()->open();
    dialog->showSection(TSetForm::Miscellaneous);
    settle();
    const QImage settings = dialog->grab().toImage();
    dialog->accept();
    {
        QPainter painter(&picture);
        const QPoint at(picture.width() - settings.width() - 16,
                        picture.height() - settings.height() - 60);
        painter.fillRect(QRect(at, settings.size()).adjusted(-1, -1, 1, 1), Qt::black);
        painter.drawImage(at, settings);
    }
    settle();
    return picture.scaledToWidth(width, Qt::SmoothTransformation);
}

StyleScene::Measure StyleScene::measure(const QImage& picture, const QRect& area) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect r = area.intersected(image.rect());
    Measure m;
    if (r.isEmpty()) {
        return m;
    }
    // The background is what surrounds the text: the most frequent colour of the area's edge.
    // Bold text may cover most of the area itself.
    QHash<std::uint32_t, int> edge;
    for (int x = r.left(); x <= r.right(); ++x) {
        ++edge[image.pixel(x, r.top()) & 0xFFFFFF];
        ++edge[image.pixel(x, r.bottom()) & 0xFFFFFF];
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        ++edge[image.pixel(r.left(), y) & 0xFFFFFF];
        ++edge[image.pixel(r.right(), y) & 0xFFFFFF];
    }
    int most = 0;
    for (auto it = edge.cbegin(); it != edge.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            m.background = it.key();
        }
    }
    QSet<std::uint32_t> colors;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            colors.insert(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    m.text = m.background;
    for (const std::uint32_t color : colors) {
        const double ratio = Contrast::ratio(color, m.background);
        if (ratio > m.ratio) {
            m.ratio = ratio;
            m.text = color;
        }
    }
    return m;
}

std::vector<StyleScene::Text> StyleScene::texts() {
    std::vector<Text> out;
    const QImage window = mainWindow();
    const auto add = [&out](const QString& what, const QImage& picture, const QRect& area,
                            double needed) {
        out.push_back({what, picture, area, needed});
    };

    PanelWidget* left = form_->leftPanel();
    PanelList* list = left->list();
    const auto cell = [&](const QString& name) {
        return inWindow(list->viewport(), dateCell(list, rowOf(list, name)), form_.get());
    };
    add(QStringLiteral("list row"), window, cell(QStringLiteral("notes")), Contrast::Text);
    add(QStringLiteral("selected row"), window, cell(QStringLiteral("report")), Contrast::Text);
    add(QStringLiteral("dimmed (hidden) row"), window, cell(QStringLiteral(".hidden")),
        Contrast::DisabledText);
    // The extension column: its header carries no sort arrow.
    QHeaderView* header = list->header();
    const QRect section(header->sectionViewportPosition(1), 0, header->sectionSize(1),
                        header->height());
    add(QStringLiteral("column header"), window,
        inWindow(header->viewport(),
                 textBox(header, list->model()->headerData(1, Qt::Horizontal).toString(),
                         section.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter),
                 form_.get()),
        Contrast::Text);
    add(QStringLiteral("status line"), window,
        inWindow(left->statusLabel(), left->statusLabel()->contentsRect(), form_.get()),
        Contrast::Text);
    add(QStringLiteral("path box"), window,
        inWindow(left->pathLabel(), left->pathLabel()->contentsRect(), form_.get()),
        Contrast::Text);
    add(QStringLiteral("drive size"), window,
        inWindow(left->driveSizeLabel(), left->driveSizeLabel()->contentsRect(), form_.get()),
        Contrast::Text);

    QComboBox* drives = left->pathBox();
    QStyleOptionComboBox option;
    option.initFrom(drives);
    option.editable = false;
    option.currentText = drives->currentText();
    const QRect field = drives->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, drives);
    // The drive's icon stands before its text.
    const QRect label = field.adjusted(drives->iconSize().width() + 4, 0, 0, 0);
    add(QStringLiteral("drive box"), window,
        inWindow(drives,
                 textBox(drives, drives->currentText(), label, Qt::AlignLeft | Qt::AlignVCenter),
                 form_.get()),
        Contrast::Text);

    QMenuBar* bar = form_->menuBar();
    QAction* firstMenu = bar->actions().value(0);
    add(QStringLiteral("menu bar"), window,
        inWindow(bar,
                 textBox(bar, firstMenu->text().remove(u'&'), bar->actionGeometry(firstMenu),
                         Qt::AlignCenter),
                 form_.get()),
        Contrast::Text);
    for (QPushButton* button : form_->findChildren<QPushButton*>()) {
        if (button->text().startsWith(QLatin1String("F3"))) {
            add(QStringLiteral("function button"), window,
                inWindow(button, buttonText(button), form_.get()), Contrast::Text);
        }
    }

    addMenuTexts(out);
    addMessageTexts(out);
    addSettingsTexts(out);
    return out;
}

void StyleScene::addMenuTexts(std::vector<Text>& out) {
    QMenu* file = form_->menuBar()->actions().value(0)->menu();
    form_->checksumAction->setEnabled(false);
    file->popup(form_->mapToGlobal(QPoint(10, 30)));
    settle();
    file->setActiveAction(form_->propertiesAction);
    settle();
    const QImage picture = file->grab().toImage();
    const auto item = [&](QAction* action) {
        return textBox(file, action->text(), file->actionGeometry(action).adjusted(24, 0, 0, 0),
                       Qt::AlignLeft | Qt::AlignVCenter);
    };
    out.push_back(
        {QStringLiteral("menu item"), picture, item(form_->attributesAction), Contrast::Text});
    out.push_back({QStringLiteral("highlighted menu item"), picture, item(form_->propertiesAction),
                   Contrast::Text});
    out.push_back({QStringLiteral("disabled menu item"), picture, item(form_->checksumAction),
                   Contrast::DisabledText});
    file->hide();
    form_->checksumAction->setEnabled(true);
    settle();
}

void StyleScene::addMessageTexts(std::vector<Text>& out) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tandrel"),
                    QStringLiteral("Delete the selected items?"),
                    QMessageBox::Yes | QMessageBox::No, form_.get());
    box.button(QMessageBox::No)->setEnabled(false);
    box.show();
    settle();
    const QImage picture = box.grab().toImage();
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    out.push_back({QStringLiteral("message text"), picture,
                   inWindow(label, label->contentsRect(), &box), Contrast::Text});
    auto* yes = static_cast<QPushButton*>(box.button(QMessageBox::Yes));
    auto* no = static_cast<QPushButton*>(box.button(QMessageBox::No));
    out.push_back({QStringLiteral("message button"), picture, inWindow(yes, buttonText(yes), &box),
                   Contrast::Text});
    out.push_back({QStringLiteral("disabled message button"), picture,
                   inWindow(no, buttonText(no), &box), Contrast::DisabledText});
    box.hide();
    settle();
}

void StyleScene::addSettingsTexts(std::vector<Text>& out) {
    SettingsCommands* commands = form_->settingsCommands();
    TSetForm* dialog = commands->dialog();
    commands->open();
    settle();
    const auto listRow = [&](QListWidget* list, int row) {
        const QRect item = list->visualItemRect(list->item(row)).adjusted(2, 1, -2, -1);
        return inWindow(list->viewport(), item.intersected(list->viewport()->rect()), dialog);
    };

    dialog->showSection(TSetForm::Styles);
    settle();
    QImage picture = dialog->grab().toImage();
    QListWidget* sections = dialog->sectionList();
    out.push_back({QStringLiteral("settings: chosen section"), picture, listRow(sections, 0),
                   Contrast::Text});
    out.push_back(
        {QStringLiteral("settings: section"), picture, listRow(sections, 3), Contrast::Text});
    QListWidget* styles = dialog->sharedList();
    const int current = styles->currentRow();
    out.push_back({QStringLiteral("settings: chosen style"), picture, listRow(styles, current),
                   Contrast::Text});
    out.push_back({QStringLiteral("settings: style"), picture,
                   listRow(styles, current == 0 ? 1 : current - 1), Contrast::Text});
    out.push_back({QStringLiteral("settings: OK"), picture,
                   inWindow(dialog->okButton(), buttonText(dialog->okButton()), dialog),
                   Contrast::Text});

    dialog->showSection(TSetForm::Miscellaneous);
    settle();
    picture = dialog->grab().toImage();
    const auto title = [&](QGroupBox* box) {
        return inWindow(box,
                        QRect(0, 0, box->fontMetrics().horizontalAdvance(box->title()) + 12,
                              box->fontMetrics().height()),
                        dialog);
    };
    out.push_back({QStringLiteral("settings: frame title"), picture, title(dialog->confirmFrame()),
                   Contrast::Text});
    QLabel* label = dialog->switchLabel(TSetForm::ThreadCopy);
    out.push_back({QStringLiteral("settings: switch label"), picture,
                   inWindow(label, label->contentsRect(), dialog), Contrast::Text});
    SwitchButton* button = dialog->switchButton(TSetForm::ConfirmDelete);
    out.push_back({QStringLiteral("settings: switch state"), picture,
                   inWindow(button, button->rect().adjusted(46, 1, 0, -1), dialog),
                   Contrast::Text});
    out.push_back(
        {QStringLiteral("settings: clear button"), picture,
         inWindow(dialog->clearFiltersButton(), buttonText(dialog->clearFiltersButton()), dialog),
         Contrast::Text});

    dialog->showSection(TSetForm::Fonts);
    settle();
    picture = dialog->grab().toImage();
    out.push_back({QStringLiteral("settings: fonts frame"), picture, title(dialog->fontsFrame()),
                   Contrast::Text});
    QLabel* sample = dialog->sampleLabel();
    out.push_back({QStringLiteral("settings: font sample"), picture,
                   inWindow(sample, sample->contentsRect(), dialog), Contrast::Text});
    dialog->showSection(TSetForm::Styles);
    dialog->accept();
    settle();
}
