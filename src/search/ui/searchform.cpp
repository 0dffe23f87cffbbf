#include "search/ui/searchform.h"

#include "search/resultmodel.h"
#include "search/savedsearch.h"
#include "search/searchrun.h"

#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/path.h"
#include "platform/texts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const char* const UnitNames[] = {"Perc", "óra", "nap", "hét", "hónap", "év"};

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

SearchForm::SearchForm(SearchHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
    setObjectName(QStringLiteral("TkeresoForm"));
    // A window of its own on the task bar, minimised on its own.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Keresés"));
    results_ = new ResultModel(this);
    run_ = new SearchRun(this);
    build();
    // Rows removed by any command (Delete here, Delete in the results archive window) show in
    // the count at once.
    connect(results_, &QAbstractItemModel::rowsRemoved, this, &SearchForm::updateCount);
    connect(results_, &QAbstractItemModel::modelReset, this, &SearchForm::updateCount);
    connect(run_, &SearchRun::found, this,
            [this](const std::vector<QByteArray>& batch, const std::vector<TextMatch>& matches) {
                results_->append(batch, matches);
                updateCount();
            });
    connect(run_, &SearchRun::searching, this, [this](const QString& folder) {
        progressLabel_->setText(platform::Path::fromString(folder).displayText() +
                                QStringLiteral("..."));
    });
    connect(run_, &SearchRun::message, this, [this](const QString& message) {
        host_.dialogs->message(message, platform::MessageIcon::Warning, platform::Ok);
    });
    connect(run_, &SearchRun::finished, this, [this](SearchEnd end) {
        progressLabel_->clear();
        unsetCursor();
        updateCount();
        Q_EMIT searchEnded(end);
    });
    retranslate();
}

SearchForm::~SearchForm() = default;

void SearchForm::build() {
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 2);

    // "Általános": masks, folder, the two check boxes, the results mirrored.
    auto* general = new QWidget(tabs_);
    auto* generalLayout = new QGridLayout(general);
    maskLabel_ = new QLabel(general);
    maskEdit_ = new QLineEdit(QStringLiteral("*"), general);
    maskEdit_->setObjectName(QStringLiteral("KeresoFormEdit"));
    folderLabel_ = new QLabel(general);
    folderBox_ = new QComboBox(general);
    folderBox_->setObjectName(QStringLiteral("ComboBox2"));
    folderBox_->setEditable(true);
    folderBox_->setInsertPolicy(QComboBox::NoInsert);
    folderBox_->setEditText(QStringLiteral("*"));
    dirsBox_ = new QCheckBox(QStringLiteral("Mappák"), general);
    dirsBox_->setObjectName(QStringLiteral("DirCheckBox"));
    onlyDirsBox_ = new QCheckBox(QStringLiteral("Csak mappák"), general);
    onlyDirsBox_->setObjectName(QStringLiteral("onlydirCheckBox"));
    searchButton_ = makeButton("KeresesButton", QStringLiteral("Keresés"), general);
    containsLabel_ = new QLabel(general);
    containsEdit_ = new QLineEdit(general);
    containsEdit_->setObjectName(QStringLiteral("ContainsTextEdit"));
    containsLabel_->setBuddy(containsEdit_);
    regexBox_ = new QCheckBox(general);
    regexBox_->setObjectName(QStringLiteral("ContainsRegexBox"));
    caseBox_ = new QCheckBox(general);
    caseBox_->setObjectName(QStringLiteral("ContainsCaseBox"));
    wordsBox_ = new QCheckBox(general);
    wordsBox_->setObjectName(QStringLiteral("ContainsWordsBox"));
    binaryBox_ = new QCheckBox(general);
    binaryBox_->setObjectName(QStringLiteral("ContainsBinaryBox"));
    mirror_ = new QListView(general);
    mirror_->setObjectName(QStringLiteral("Memo1"));
    mirror_->setModel(results_);
    mirror_->setUniformItemSizes(true);
    mirror_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mirror_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    generalLayout->addWidget(maskLabel_, 0, 0);
    generalLayout->addWidget(maskEdit_, 0, 1, 1, 3);
    generalLayout->addWidget(folderLabel_, 1, 0);
    generalLayout->addWidget(folderBox_, 1, 1, 1, 3);
    generalLayout->addWidget(dirsBox_, 2, 1);
    generalLayout->addWidget(onlyDirsBox_, 2, 2);
    generalLayout->addWidget(searchButton_, 2, 3);
    generalLayout->addWidget(containsLabel_, 3, 0);
    generalLayout->addWidget(containsEdit_, 3, 1, 1, 3);
    auto* containsOptions = new QHBoxLayout;
    for (QCheckBox* box : {regexBox_, caseBox_, wordsBox_, binaryBox_}) {
        containsOptions->addWidget(box);
    }
    containsOptions->addStretch();
    generalLayout->addLayout(containsOptions, 4, 1, 1, 3);
    generalLayout->addWidget(mirror_, 5, 0, 1, 4);
    generalLayout->setColumnStretch(1, 1);
    tabs_->addTab(general, QString());

    // "Bővített": the extended criteria.
    auto* extended = new QWidget(tabs_);
    auto* grid = new QGridLayout(extended);
    const QDateTime now = QDateTime::currentDateTime();
    betweenDates_ = new QRadioButton(extended);
    betweenDates_->setObjectName(QStringLiteral("DatumokKozottiRadioButton"));
    startDate_ = new QDateEdit(now.date(), extended);
    startDate_->setObjectName(QStringLiteral("KezdoDateTimePicker"));
    startTime_ = new QTimeEdit(now.time(), extended);
    startTime_->setObjectName(QStringLiteral("KezdoTimePicker"));
    startTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    andLabel_ = new QLabel(extended);
    endDate_ = new QDateEdit(now.date(), extended);
    endDate_->setObjectName(QStringLiteral("VegeDatePicker"));
    endTime_ = new QTimeEdit(now.time(), extended);
    endTime_->setObjectName(QStringLiteral("VegeTimePicker"));
    endTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QDateEdit* date : {startDate_, endDate_}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    }
    notOlder_ = new QRadioButton(extended);
    notOlder_->setObjectName(QStringLiteral("NemRegebbiRadioButton"));
    notOlderAmount_ = new QSpinBox(extended);
    notOlderAmount_->setObjectName(QStringLiteral("NemRégebbiSpinEdit"));
    notOlderUnit_ = new QComboBox(extended);
    notOlderUnit_->setObjectName(QStringLiteral("IdobeallitoComboBox"));
    older_ = new QRadioButton(extended);
    older_->setObjectName(QStringLiteral("RegebbiRadioButton"));
    olderAmount_ = new QSpinBox(extended);
    olderAmount_->setObjectName(QStringLiteral("RégebbiSpinEdit"));
    olderUnit_ = new QComboBox(extended);
    olderUnit_->setObjectName(QStringLiteral("RégebbiComboBox"));
    for (QSpinBox* amount : {notOlderAmount_, olderAmount_}) {
        amount->setRange(0, 1'000'000);
        amount->setValue(1);
    }
    fileSize_ = new QRadioButton(extended);
    fileSize_->setObjectName(QStringLiteral("FileSizeRadioButton"));
    sizeComparison_ = new QComboBox(extended);
    sizeComparison_->setObjectName(QStringLiteral("FileMeretComboBox"));
    sizeComparison_->addItems(
        {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")});
    sizeAmount_ = new QLineEdit(QStringLiteral("10"), extended);
    sizeAmount_->setObjectName(QStringLiteral("FileMeretEdit"));
    sizeUnit_ = new QComboBox(extended);
    sizeUnit_->setObjectName(QStringLiteral("FileMeretBitesComboBox"));
    const platform::Texts texts(host_.english());
    sizeUnit_->addItems(
        {texts.text("bytes"), texts.text("Kbyte"), texts.text("Mbyte"), texts.text("Gbyte")});
    grid->addWidget(betweenDates_, 0, 0);
    grid->addWidget(startDate_, 0, 1);
    grid->addWidget(startTime_, 0, 2);
    grid->addWidget(andLabel_, 0, 3);
    grid->addWidget(endDate_, 0, 4);
    grid->addWidget(endTime_, 0, 5);
    grid->addWidget(notOlder_, 1, 0);
    grid->addWidget(notOlderAmount_, 1, 1);
    grid->addWidget(notOlderUnit_, 1, 2);
    grid->addWidget(older_, 2, 0);
    grid->addWidget(olderAmount_, 2, 1);
    grid->addWidget(olderUnit_, 2, 2);
    grid->addWidget(fileSize_, 3, 0);
    grid->addWidget(sizeComparison_, 3, 1);
    grid->addWidget(sizeAmount_, 3, 2);
    grid->addWidget(sizeUnit_, 3, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(6, 1);
    tabs_->addTab(extended, QString());

    // "Beolvas": a loaded result file, shown only.
    loaded_ = new QPlainTextEdit(tabs_);
    loaded_->setObjectName(QStringLiteral("Memo2"));
    loaded_->setReadOnly(true);
    loaded_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs_->addTab(loaded_, QString());

    auto* labels = new QHBoxLayout;
    labels->setSpacing(2);
    resultLabel_ = new QLabel(this);
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("CountLabel"));
    foundLabel_ = new QLabel(this);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("ProgressLabel"));
    labels->addWidget(resultLabel_);
    labels->addWidget(countLabel_);
    labels->addWidget(foundLabel_);
    labels->addSpacing(20);
    labels->addWidget(progressLabel_, 1);
    layout->addLayout(labels);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    list_->setModel(results_);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->installEventFilter(this);
    layout->addWidget(list_, 3);

    auto* buttons = new QHBoxLayout;
    viewButton_ = makeButton("NezokeButton", QStringLiteral("F3 Nézőke"), this);
    newSearchButton_ = makeButton("UjKeresesButton", QStringLiteral("Keresés"), this);
    propertiesButton_ = makeButton("TulajdonsagokButton", QStringLiteral("Tulajdonsagok"), this);
    jumpButton_ = makeButton("FajlhozUgrasButton", QStringLiteral("Fájlhoz ugrás"), this);
    deleteButton_ = makeButton("TorlesButton", QStringLiteral("Torles"), this);
    zedButton_ = makeButton("ZEDButton", QStringLiteral("ZED"), this);
    saveButton_ = makeButton("MentesButton", QStringLiteral("Mentés"), this);
    loadButton_ = makeButton("BeolvasButton", QStringLiteral("Beolvas"), this);
    helpButton_ = makeButton("SugoButton", QStringLiteral("Súgó"), this);
    cancelButton_ = makeButton("MegsemButton", QStringLiteral("Mégsem"), this);
    for (QPushButton* button :
         {viewButton_, newSearchButton_, propertiesButton_, jumpButton_, deleteButton_, zedButton_,
          saveButton_, loadButton_, helpButton_, cancelButton_}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(searchButton_, &QPushButton::clicked, this, &SearchForm::KeresesButtonClick);
    connect(newSearchButton_, &QPushButton::clicked, this, &SearchForm::KeresesButtonClick);
    connect(cancelButton_, &QPushButton::clicked, this, &SearchForm::stopSearch);
    connect(viewButton_, &QPushButton::clicked, this, &SearchForm::view);
    connect(propertiesButton_, &QPushButton::clicked, this, &SearchForm::showProperties);
    connect(jumpButton_, &QPushButton::clicked, this, &SearchForm::jumpToFile);
    connect(deleteButton_, &QPushButton::clicked, this, &SearchForm::deleteSelected);
    connect(zedButton_, &QPushButton::clicked, this, &SearchForm::openZed);
    connect(saveButton_, &QPushButton::clicked, this, &SearchForm::saveResults);
    connect(loadButton_, &QPushButton::clicked, this, &SearchForm::loadResults);
    // Without a help page to open, the button stays off rather than doing nothing.
    helpButton_->setEnabled(bool(host_.help));
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        if (host_.help) {
            host_.help();
        }
    });
    connect(maskEdit_, &QLineEdit::returnPressed, this, &SearchForm::KeresesButtonClick);
    connect(folderBox_->lineEdit(), &QLineEdit::returnPressed, this,
            &SearchForm::KeresesButtonClick);
    connect(sizeAmount_, &QLineEdit::returnPressed, this, &SearchForm::KeresesButtonClick);
    connect(containsEdit_, &QLineEdit::returnPressed, this, &SearchForm::KeresesButtonClick);
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (host_.open) {
            host_.open(results_->pathText(index.row()));
        }
    });
    connect(dirsBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            onlyDirsBox_->setChecked(false);
        }
    });
    connect(onlyDirsBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            dirsBox_->setChecked(false);
        }
    });
    const std::pair<QRadioButton*, Criterion> radios[] = {{betweenDates_, Criterion::BetweenDates},
                                                          {notOlder_, Criterion::NotOlderThan},
                                                          {fileSize_, Criterion::FileSize},
                                                          {older_, Criterion::OlderThan}};
    for (const auto& [radio, criterion] : radios) {
        connect(radio, &QRadioButton::toggled, this, [this, c = criterion](bool on) {
            if (on) {
                setCriterion(c);
            }
        });
    }

    auto* searchAction = new QAction(this);
    searchAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F7));
    connect(searchAction, &QAction::triggered, this, &SearchForm::KeresesButtonClick);
    auto* viewAction = new QAction(this);
    viewAction->setShortcut(QKeySequence(Qt::Key_F3));
    connect(viewAction, &QAction::triggered, this, &SearchForm::view);
    auto* propertiesAction = new QAction(this);
    propertiesAction->setShortcut(QKeySequence(Qt::Key_F2));
    connect(propertiesAction, &QAction::triggered, this, &SearchForm::showProperties);
    addActions({searchAction, viewAction, propertiesAction});
    resize(900, 640);
}

void SearchForm::fillUnits(QComboBox* box) {
    box->clear();
    for (int i = 0; i < 6; ++i) {
        box->addItem(text(61 + i, QString::fromUtf8(UnitNames[i])));
    }
    box->setCurrentIndex(0);
}

void SearchForm::retranslate() {
    setWindowTitle(text(39, QStringLiteral("Keresés")));
    tabs_->setTabText(0, text(40, QStringLiteral("Általános")));
    tabs_->setTabText(1, text(41, QStringLiteral("Bővített")));
    tabs_->setTabText(2, text(43, QStringLiteral("Beolvas")));
    loadButton_->setText(text(43, QStringLiteral("Beolvas")));
    maskLabel_->setText(text(44, QStringLiteral("Amit keres:")));
    folderLabel_->setText(text(45, QStringLiteral("Ahol keres:")));
    cancelButton_->setText(text(46, QStringLiteral("Mégsem")));
    helpButton_->setText(text(47, QStringLiteral("Súgó")));
    viewButton_->setText(text(48, QStringLiteral("F3 Nézőke")));
    propertiesButton_->setText(text(49, QStringLiteral("Tulajdonsagok")));
    jumpButton_->setText(text(50, QStringLiteral("Fájlhoz ugrás")));
    deleteButton_->setText(text(51, QStringLiteral("Torles")));
    betweenDates_->setText(text(52, QStringLiteral("Dátumok közötti")));
    notOlder_->setText(text(53, QStringLiteral("Nem régebbi mint:")));
    fileSize_->setText(text(55, QStringLiteral("Fájlméret:")));
    resultLabel_->setText(text(56, QStringLiteral("Keresés eredménye:")));
    foundLabel_->setText(text(57, QStringLiteral("db -ot találtam.")));
    searchButton_->setText(text(58, QStringLiteral("Keresés")));
    saveButton_->setText(text(59, QStringLiteral("Mentés")));
    newSearchButton_->setText(text(60, QStringLiteral("Keresés")));
    fillUnits(notOlderUnit_);
    fillUnits(olderUnit_);
    andLabel_->setText(text(67, QStringLiteral("és")));
    older_->setText(text(119, QStringLiteral("Régebbi mint:")));
    dirsBox_->setText(text(189, QStringLiteral("Mappák")));
    onlyDirsBox_->setText(text(190, QStringLiteral("Csak mappák")));
    const platform::Texts texts(host_.english());
    containsLabel_->setText(texts.text("Containing te&xt:"));
    regexBox_->setText(texts.text("Regular expression"));
    caseBox_->setText(texts.text("Case-sensitive"));
    wordsBox_->setText(texts.text("Whole words"));
    binaryBox_->setText(texts.text("Binary files too"));
}

void SearchForm::setStartFolder(const QString& folder) {
    folderBox_->setEditText(folder);
}

void SearchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    retranslate();
    if (folderBox_->currentText().isEmpty() && host_.activeFolder) {
        folderBox_->setEditText(host_.activeFolder());
    }
    if (host_.listFont) {
        list_->setFont(host_.listFont());
    }
    // Keyboard first: type the masks and press Enter.
    maskEdit_->setFocus();
}

void SearchForm::setCriterion(Criterion criterion) {
    criterion_ = criterion;
}

SearchRequest SearchForm::request() const {
    SearchRequest request;
    request.text = maskEdit_->text();
    request.folder = folderBox_->currentText();
    request.dirs = dirsBox_->isChecked();
    request.onlyDirs = onlyDirsBox_->isChecked();
    request.contains.text = containsEdit_->text();
    request.contains.regex = regexBox_->isChecked();
    request.contains.caseSensitive = caseBox_->isChecked();
    request.contains.wholeWords = wordsBox_->isChecked();
    request.contains.binaryFiles = binaryBox_->isChecked();
    SearchCriteria& criteria = request.criteria;
    criteria.criterion = criterion_;
    criteria.startMs = QDateTime(startDate_->date(), startTime_->time()).toMSecsSinceEpoch();
    criteria.endMs = QDateTime(endDate_->date(), endTime_->time()).toMSecsSinceEpoch();
    criteria.notOlderAmount = notOlderAmount_->value();
    criteria.notOlderUnit = AgeUnit(std::max(0, notOlderUnit_->currentIndex()));
    criteria.olderAmount = olderAmount_->value();
    criteria.olderUnit = AgeUnit(std::max(0, olderUnit_->currentIndex()));
    criteria.sizeComparison = SizeComparison(std::max(0, sizeComparison_->currentIndex()));
    criteria.sizeAmount = sizeAmount_->text();
    criteria.sizeDivisor = CriteriaMatcher::divisorOf(sizeUnit_->currentIndex());
    return request;
}

bool SearchForm::isSearching() const {
    return run_->isRunning();
}

void SearchForm::KeresesButtonClick() {
    if (run_->isRunning()) {
        stopSearch();
        return;
    }
    results_->clear();
    updateCount();
    setCursor(Qt::BusyCursor);
    run_->start(request());
}

void SearchForm::stopSearch() {
    run_->stop();
    unsetCursor();
}

void SearchForm::updateCount() {
    countLabel_->setText(QString::number(results_->count()));
}

std::vector<int> SearchForm::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList SearchForm::selectedPaths() const {
    QStringList paths;
    for (int row : selectedRows()) {
        paths.append(results_->pathText(row));
    }
    return paths;
}

void SearchForm::jumpToFile() {
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid() || !host_.jumpTo) {
        return;
    }
    host_.jumpTo(results_->pathText(current.row()));
}

void SearchForm::deleteSelected() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        return;
    }
    QString question = platform::Texts(host_.english()).text("Are you sure delete?");
    question += QStringLiteral("\r\n");
    QStringList paths;
    for (int row : rows) {
        if (paths.size() < 5) {
            question += QLatin1Char('\r') + ResultModel::displayText(results_->pathBytes(row));
        }
        paths.append(results_->pathText(row));
    }
    const platform::Button answer = host_.dialogs->message(
        question, platform::MessageIcon::Warning, platform::Yes | platform::No | platform::Cancel);
    if (answer == platform::No || answer == platform::Cancel) {
        return;
    }
    if (answer != platform::Yes) {
        host_.refreshPanels();
        return;
    }
    stopSearch();
    QPointer<SearchForm> self(this);
    host_.trash(paths, [self] {
        if (self) {
            self->results_->clear();
            self->updateCount();
        }
    });
}

void SearchForm::showProperties() {
    const QStringList paths = selectedPaths();
    if (!paths.isEmpty() && host_.properties) {
        host_.properties(paths);
    }
}

void SearchForm::saveResults() {
    stopSearch();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen =
        host_.dialogs->saveFileName(saveButton_->text(), folder, SavedSearch::filter());
    if (chosen.isEmpty()) {
        return;
    }
    const QString file = SavedSearch::withExtension(chosen);
    if (file == chosen) {
        writeResults(file);
        return;
    }
    // The dialog asked about the name as it was typed; a name that gets its extension only now
    // is asked about here, once its drive has answered on a worker. No goes back to the dialog.
    platform::DeadlineCall::of(*this, QStringLiteral("save"))
        .start<bool>(
            file, [file] { return platform::FolderListing::exists(file); },
            [this, file](std::optional<bool> exists) {
                if (!exists) {
                    tellDriveDoesNotAnswer(file);
                } else if (!*exists ||
                           host_.dialogs->message(
                               platform::Texts(host_.english())
                                   .text("%1 already exists.\nDo you want to replace it?")
                                   .arg(platform::Path::fromString(file).displayText()),
                               platform::MessageIcon::Question,
                               platform::Yes | platform::No) == platform::Yes) {
                    writeResults(file);
                } else {
                    saveResults();
                }
            });
}

void SearchForm::writeResults(const QString& file) {
    std::vector<QByteArray> paths;
    paths.reserve(std::size_t(results_->count()));
    for (int row = 0; row < results_->count(); ++row) {
        paths.push_back(results_->pathBytes(row).toByteArray());
    }
    platform::DeadlineCall::of(*this, QStringLiteral("write"))
        .start<std::optional<QString>>(
            file,
            [file, paths = std::move(paths)] {
                return SavedSearch::write(file,
                                          std::vector<QByteArrayView>(paths.begin(), paths.end()));
            },
            [this, file](std::optional<std::optional<QString>> error) {
                if (!error) {
                    tellDriveDoesNotAnswer(file);
                } else if (*error) {
                    host_.dialogs->message(file + QStringLiteral("\r\n") + **error,
                                           platform::MessageIcon::Warning, platform::Ok);
                }
            });
}

void SearchForm::tellDriveDoesNotAnswer(const QString& path) {
    host_.dialogs->message(platform::DeadlineCall::notAnsweringText(
                               platform::DeadlineCall::driveOf(path), host_.english()),
                           platform::MessageIcon::Warning, platform::Ok);
}

void SearchForm::loadResults() {
    stopSearch();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file =
        host_.dialogs->openFileName(loadButton_->text(), folder, SavedSearch::filter());
    if (file.isEmpty()) {
        return;
    }
    const SavedSearch::ReadResult read = SavedSearch::read(file);
    if (!read.ok) {
        host_.dialogs->message(file + QStringLiteral("\r\n") + read.error,
                               platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    QStringList lines;
    lines.reserve(read.paths.size());
    for (const QString& path : read.paths) {
        lines.append(ResultModel::displayText(platform::Path::fromString(path).bytes()));
    }
    loaded_->clear();
    loaded_->setPlainText(lines.join(QLatin1Char('\n')));
    tabs_->setCurrentWidget(loaded_);
}

void SearchForm::view() {
    const QModelIndex current = list_->currentIndex();
    const TextMatch* match = current.isValid() ? results_->textMatch(current.row()) : nullptr;
    if (match && host_.viewAt) {
        host_.viewAt(results_->pathText(current.row()), *match);
        return;
    }
    if (host_.view) {
        host_.view();
    }
}

void SearchForm::openZed() {
    stopSearch();
    if (host_.zed) {
        host_.zed(*results_);
    }
}

void SearchForm::closeEvent(QCloseEvent* event) {
    stopSearch();
    QDialog::closeEvent(event);
}

void SearchForm::keyPressEvent(QKeyEvent* event) {
    // Esc stops the search (it does not close the window).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        stopSearch();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SearchForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            deleteSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
