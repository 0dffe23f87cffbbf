#include "console/ui/redirectionwindow.h"

#include "console/commandrules.h"
#include "console/consoletexts.h"
#include "console/datafiles.h"
#include "console/programlookup.h"
#include "console/terminal.h"
#include "console/ui/outputarea.h"
#include "console/vxsthread.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/processtable.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "settings/configfile.h"
#include "settings/inifile.h"
#include "settings/languagetable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QColor darkBlue(41, 57, 85);
const QString redirectionFile = QStringLiteral("ipcred.txt");
const QString runFile = QStringLiteral("ipcrun.txt");
const QString fontSection = QStringLiteral("Window");
constexpr int OemCharset = 255;

// Windows colour values are 0x00BBGGRR.
QColor colorOf(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int valueOf(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

FontChoice choiceOf(const FontSetting& setting) {
    QFont font(setting.name);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(setting.size);
    font.setBold(setting.style & 1);
    font.setItalic(setting.style & 2);
    font.setUnderline(setting.style & 4);
    font.setStrikeOut(setting.style & 8);
    return {font, colorOf(setting.color)};
}

FontSetting settingOf(const FontChoice& choice, int charset) {
    FontSetting setting;
    setting.name = choice.font.family();
    setting.size =
        choice.font.pointSize() > 0 ? choice.font.pointSize() : QFontInfo(choice.font).pointSize();
    setting.color = valueOf(choice.color);
    setting.charset = charset;
    setting.style = (choice.font.bold() ? 1 : 0) | (choice.font.italic() ? 2 : 0) |
                    (choice.font.underline() ? 4 : 0) | (choice.font.strikeOut() ? 8 : 0);
    return setting;
}

} // namespace

TWindow::TWindow(Services services, QWidget* parent)
    : QDialog(parent), findProgram(console::ProgramLookup::find), services_(std::move(services)) {
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    chooseFont = [this](const FontChoice& initial,
                        const std::function<void(const FontChoice&)>& apply) {
        return ConsoleFontDialog::ask(initial, services_.english, apply, this);
    };
    buildWidgets();
    applyTexts();
    lookUpTimer_.setSingleShot(true);
    lookUpTimer_.setInterval(1000);
    connect(&lookUpTimer_, &QTimer::timeout, this, &TWindow::lookUpProcesses);

    output_->clearArea();
    RedirectionMode();
    commandReady_ = true;
    setPanel(0, QStringLiteral("Vx PID:") + QString::number(QCoreApplication::applicationPid()));
    output_->focusCommand();
    setGeometry(0, 0, 1400, 900);
}

TWindow::~TWindow() {
    commandReady_ = false;
    STOPExecute();
}

QString TWindow::text(int line, const QString& builtIn) const {
    return services_.language.isLoaded() ? services_.language.text(line) : builtIn;
}

void TWindow::buildWidgets() {
    output_ = new OutputArea(this);
    output_->setObjectName(QStringLiteral("ROUT"));
    QPalette colours = output_->palette();
    colours.setColor(QPalette::Base, darkBlue);
    colours.setColor(QPalette::Window, darkBlue);
    output_->setPalette(colours);
    output_->setTextColor(Qt::white);
    QFont terminal(QStringLiteral("Terminal"));
    terminal.setStyleHint(QFont::Monospace);
    terminal.setPixelSize(19);
    output_->setFont(terminal);
    output_->setDroppedText([english = services_.english](qint64 characters, qsizetype limit) {
        return console::ConsoleTexts(english).droppedLine(characters, limit);
    });
    connect(output_, &OutputArea::runRequested, this, &TWindow::RunCommand);
    connect(output_, &OutputArea::stopRequested, this, [this] {
        commandReady_ = false;
        STOPExecute();
    });
    connect(output_, &OutputArea::doubleClicked, this, [this] {
        if (commandReady_) {
            output_->clearArea();
            setPanel(2, QString());
        }
    });

    auto* lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("IPCRightPanel"));
    filterLabel_ = new QLabel(lower);
    filterLabel_->setObjectName(QStringLiteral("IPCLBL"));
    filter_ = new QLineEdit(lower);
    filter_->setObjectName(QStringLiteral("szuroE"));
    filterLabel_->setBuddy(filter_);
    connect(filter_, &QLineEdit::textChanged, this, &TWindow::showList);
    modeBox_ = new QGroupBox(lower);
    modeBox_->setObjectName(QStringLiteral("IPCGBox"));
    redirectionButton_ = new QRadioButton(modeBox_);
    redirectionButton_->setObjectName(QStringLiteral("RadioButton_Redirection"));
    redirectionButton_->setChecked(true);
    runButton_ = new QRadioButton(modeBox_);
    runButton_->setObjectName(QStringLiteral("RadioButton_RUNS"));
    auto* modeLayout = new QHBoxLayout(modeBox_);
    modeLayout->addWidget(redirectionButton_);
    modeLayout->addWidget(runButton_);
    connect(redirectionButton_, &QRadioButton::clicked, this, &TWindow::RedirectionMode);
    connect(runButton_, &QRadioButton::clicked, this, &TWindow::RunMode);
    fontButton_ = new QPushButton(lower);
    fontButton_->setObjectName(QStringLiteral("FontButton"));
    fontButton_->setAutoDefault(false);
    connect(fontButton_, &QPushButton::clicked, this, &TWindow::FontButtonClick);

    list_ = new QListWidget(lower);
    list_->setObjectName(QStringLiteral("IPCLBOX"));
    QPalette listColours = list_->palette();
    listColours.setColor(QPalette::Base, darkBlue);
    listColours.setColor(QPalette::Text, Qt::white);
    listColours.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x98, 0xA8));
    list_->setPalette(listColours);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setStyleHint(QFont::SansSerif);
    tahoma.setPixelSize(13);
    list_->setFont(tahoma);
    connect(list_, &QListWidget::itemClicked, this, &TWindow::listClicked);
    // A list box takes a new entry by the keyboard as a click.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!rebuilding_ && item && list_->hasFocus()) {
            listClicked(item);
        }
    });

    auto* strip = new QHBoxLayout;
    strip->addWidget(filterLabel_);
    strip->addWidget(filter_, 1);
    strip->addWidget(modeBox_);
    strip->addWidget(fontButton_);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(strip);
    lowerLayout->addWidget(list_, 1);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("IPCSPL"));
    splitter_->setOpaqueResize(true);
    splitter_->addWidget(output_);
    splitter_->addWidget(lower);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("IPCSB"));
    status->setSizeGripEnabled(false);
    const int widths[PanelCount] = {90, 90, 110, 110, 100, 70, 80, 150};
    for (int i = 0; i < PanelCount; ++i) {
        panels_[std::size_t(i)] = new QLabel(status);
        // The designed widths, widened where a number would not fit.
        panels_[std::size_t(i)]->setMinimumWidth(widths[i]);
        panels_[std::size_t(i)]->setFrameShape(QFrame::StyledPanel);
        status->addWidget(panels_[std::size_t(i)]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(splitter_, 1);
    layout->addWidget(status);

    // The window sees keys before its controls.
    for (QWidget* control : std::initializer_list<QWidget*>{
             output_, output_->viewport(), output_->commandEdit(), filter_, list_,
             redirectionButton_, runButton_, fontButton_}) {
        control->installEventFilter(this);
    }
}

void TWindow::applyTexts() {
    setWindowTitle(parentWidget() ? parentWidget()->window()->windowTitle() : QString());
    filterLabel_->setText(text(198, QStringLiteral("Filter:")));
    modeBox_->setTitle(text(199, QStringLiteral("Change..")));
    fontButton_->setText(text(6, QStringLiteral("Font")));
    redirectionButton_->setText(text(195, QStringLiteral("Redirection")));
    runButton_->setText(text(200, QStringLiteral("Run program or Open Dir")));
    commandsFound_ = text(201, QStringLiteral(" Commands found"));
}

QString TWindow::panelText(int panel) const {
    return panel >= 0 && panel < PanelCount ? panels_[std::size_t(panel)]->text() : QString();
}

void TWindow::setPanel(int panel, const QString& value) {
    panels_[std::size_t(panel)]->setText(value);
}

void TWindow::clearPanels(int from, int to) {
    for (int i = from; i <= to; ++i) {
        setPanel(i, QString());
    }
}

QString TWindow::listPath(const QString& name) const {
    if (!services_.listFolder.isEmpty()) {
        return services_.listFolder + QLatin1Char('/') + name;
    }
    return console::DataFiles::find(name);
}

void TWindow::RedirectionMode() {
    redirection_ = true;
    redirectionButton_->setChecked(true);
    loadList(true);
}

void TWindow::RunMode() {
    redirection_ = false;
    runButton_->setChecked(true);
    loadList(false);
}

void TWindow::loadList(bool redirection) {
    using console::CommandList;
    rebuilding_ = true;
    filter_->clear();
    list_->clear();
    rebuilding_ = false;
    const QString name = redirection ? redirectionFile : runFile;
    const QString path = listPath(name);
    const CommandList::Loaded loaded =
        path.isEmpty() ? CommandList::Loaded{}
                       : CommandList::load(path, redirection ? CommandList::RedirectionLimit
                                                             : CommandList::RunLimit);
    QStringList& lines = redirection ? redirectionLines_ : runLines_;
    lines.clear();
    if (loaded.status == CommandList::Status::Loaded) {
        lines = loaded.lines;
        showList();
        setPanel(7, QString::number(lines.size()) + commandsFound_);
        return;
    }
    // The redirection list fails quietly; the run list tells why in the output area.
    if (redirection || loaded.status == CommandList::Status::Missing) {
        return;
    }
    const console::ConsoleTexts texts(services_.english);
    QString reason;
    switch (loaded.status) {
    case CommandList::Status::TooLarge:
        reason = texts.tooLarge(CommandList::RunLimit);
        break;
    case CommandList::Status::NotText:
        reason = texts.notText();
        break;
    case CommandList::Status::NotRegular:
        reason = texts.notRegularFile();
        break;
    default:
        reason = platform::systemErrorText(loaded.error);
        break;
    }
    output_->appendLine(texts.listUnreadable(path, reason));
}

void TWindow::showList() {
    rebuilding_ = true;
    list_->clear();
    list_->addItems(console::CommandList::filter(redirection_ ? redirectionLines_ : runLines_,
                                                 filter_->text()));
    rebuilding_ = false;
}

void TWindow::listClicked(QListWidgetItem* item) {
    if (!commandReady_ || !item) {
        return;
    }
    output_->setFirstLine(console::CommandList::commandOf(item->text()));
}

void TWindow::RunCommand() {
    using console::CommandRules;
    // What the user typed or picked, never output that stands in the first line.
    const QString command = output_->command();
    const QString refused = CommandRules::refusedWord(command);
    if (!refused.isEmpty()) {
        services_.dialogs.message(CommandRules::refusedMessage(refused),
                                  platform::MessageIcon::Warning, platform::Ok);
        output_->clearArea();
        return;
    }
    const CommandRules::OwnWindow window = CommandRules::ownWindow(command);
    if (window != CommandRules::OwnWindow::None) {
        output_->clearArea();
        output_->focusCommand();
        openInTerminal(CommandRules::program(window));
        return;
    }
    if (!commandReady_) {
        return;
    }
    // One command at a time: a new one ends the one still running.
    if (runner_) {
        console::TVxSThread* previous = std::exchange(runner_, nullptr);
        previous->disconnect(this);
        connect(previous, &console::TVxSThread::finished, previous, &QObject::deleteLater);
        previous->stop();
    }
    clearPanels(1, 6);
    outputShown_ = false;
    const QString folder = services_.folder ? services_.folder() : QString();
    // Starting the shell in the folder waits for its mount: the folder is asked first on a
    // worker, and a mount that does not answer is reported instead.
    platform::DeadlineCall::of(*this, QStringLiteral("folder"))
        .start<bool>(
            folder, [folder] { return platform::FolderListing::isFolder(folder); },
            [this, command, folder](std::optional<bool> answered) {
                if (answered && *answered) {
                    startRunner(command, folder);
                    return;
                }
                services_.dialogs.message(
                    answered ? console::ConsoleTexts(services_.english).folderGone(folder, ENOENT)
                             : platform::DeadlineCall::notAnsweringText(
                                   platform::DeadlineCall::driveOf(folder), services_.english),
                    platform::MessageIcon::Warning, platform::Ok);
                if (answered) {
                    output_->clearArea();
                }
                list_->setEnabled(true);
                commandReady_ = true;
            });
}

void TWindow::startRunner(const QString& command, const QString& folder) {
    auto* runner = new console::TVxSThread(this);
    const int error = runner->start(command, folder);
    if (error != 0) {
        delete runner;
        services_.dialogs.message(platform::systemErrorText(error), platform::MessageIcon::Warning,
                                  platform::Ok);
        output_->clearArea();
        list_->setEnabled(true);
        commandReady_ = true;
        return;
    }
    runner_ = runner;
    connect(runner, &console::TVxSThread::output, this, &TWindow::outputArrived);
    connect(runner, &console::TVxSThread::finished, this, &TWindow::ThreadTerminated);
    setPanel(1, QStringLiteral("cmd PID:") + QString::number(runner->pid()));
    setPanel(5, QStringLiteral("working.."));
    list_->setEnabled(false);
    lookUpTimer_.start();
}

void TWindow::outputArrived(const QString& output, qint64 skipped) {
    // The first output replaces the output of the command before; the command stays above it.
    if (!outputShown_) {
        output_->beginOutput();
        outputShown_ = true;
    }
    output_->appendOutput(output, skipped);
    commandReady_ = false;
    setPanel(6, QString::number(runner_ ? runner_->chunks() : 0));
}

void TWindow::ThreadTerminated() {
    // A command that printed nothing leaves its command line alone.
    if (!outputShown_) {
        output_->setFirstLine(QString(output_->command()));
    }
    clearPanels(1, 6);
    list_->setEnabled(true);
    commandReady_ = true;
    lookUpTimer_.stop();
    if (runner_) {
        std::exchange(runner_, nullptr)->deleteLater();
    }
    Q_EMIT commandFinished();
}

void TWindow::STOPExecute() {
    if (runner_) {
        runner_->stop();
    }
}

void TWindow::lookUpProcesses() {
    if (!runner_) {
        return;
    }
    const pid_t group = pid_t(runner_->pid());
    if (const pid_t tree = platform::ProcessTable::findInGroup(group, QStringLiteral("tree"))) {
        setPanel(3, QStringLiteral("tree.com PID: ") + QString::number(tree));
    }
    for (const char* name : {"pwsh", "powershell"}) {
        if (const pid_t shell = platform::ProcessTable::findInGroup(group, QLatin1String(name))) {
            setPanel(4, QStringLiteral("pshell PID: ") + QString::number(shell));
            break;
        }
    }
}

void TWindow::openInTerminal(QStringList program) {
    // The program is looked for on PATH and the terminal started in the folder: both may wait
    // for a mount that does not answer, so they run on a worker with the folder's deadline.
    struct Opened {
        QString found;
        console::Terminal::Result result;
    };
    const QString folder = services_.folder ? services_.folder() : QString();
    const console::Terminal terminal =
        console::Terminal::fromEnvironment(services_.launcher, services_.english);
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    platform::DeadlineCall::of(*this, QStringLiteral("terminal"))
        .start<Opened>(
            folder,
            [find = findProgram, terminal, folder, program, deadline]() mutable {
                Opened opened;
                opened.found = program.isEmpty() ? QString() : find(program.first());
                // Past the deadline the user has been told that nothing was done.
                if (!opened.found.isEmpty() && !platform::DeadlineCall::isPast(deadline)) {
                    // The terminal's own PATH may lack the folder the program was found in
                    // (cfdisk).
                    program.first() = opened.found;
                    opened.result = terminal.open(folder, program);
                }
                return opened;
            },
            [this, folder, name = program.value(0)](std::optional<Opened> opened) {
                const console::ConsoleTexts texts(services_.english);
                QString message;
                if (!opened) {
                    message = platform::DeadlineCall::notAnsweringText(
                        platform::DeadlineCall::driveOf(folder), services_.english);
                } else if (opened->found.isEmpty()) {
                    message = texts.programNotInstalled(name);
                } else if (opened->result.error == 0) {
                    return;
                } else if (opened->result.folderGone) {
                    message = texts.folderGone(folder, opened->result.error);
                } else {
                    message =
                        texts.terminalNotInstalled(opened->result.tried, opened->result.error);
                }
                services_.dialogs.message(message, platform::MessageIcon::Warning, platform::Ok);
            });
}

void TWindow::FontButtonClick() {
    FontSetting current = settingOf({output_->font(), output_->textColor()}, OemCharset);
    FontSetting stored = current;
    if (!services_.configPath.isEmpty()) {
        IniFile ini;
        ini.load(services_.configPath);
        stored = ConfigFile::readFontSection(ini, fontSection, current);
        if (stored.size < ConsoleFontDialog::MinimumSize ||
            stored.size > ConsoleFontDialog::MaximumSize) {
            stored.size = 12;
        }
    }
    const std::optional<FontChoice> chosen =
        chooseFont(choiceOf(stored), [this](const FontChoice& applied) {
            output_->setFont(applied.font);
            output_->setTextColor(applied.color);
        });
    if (!chosen) {
        return;
    }
    if (!services_.configPath.isEmpty()) {
        QString error;
        if (!ConfigFile::storeFontSection(services_.configPath, fontSection,
                                          settingOf(*chosen, stored.charset), &error)) {
            services_.dialogs.message(error, platform::MessageIcon::Warning, platform::Ok);
        }
    }
    output_->setFont(chosen->font);
    output_->setTextColor(chosen->color);
}

bool TWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        commandReady_ = true;
        if (watched == list_) {
            RunCommand();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape) {
        commandReady_ = false;
        STOPExecute();
        return true;
    }
    return false;
}

void TWindow::keyPressEvent(QKeyEvent* event) {
    // Esc stops a command; it does not close the window.
    if (event->key() == Qt::Key_Escape) {
        commandReady_ = false;
        STOPExecute();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWindow::closeEvent(QCloseEvent* event) {
    commandReady_ = false;
    STOPExecute();
    QDialog::closeEvent(event);
}
