#include "panels/ui/drivebuttons.h"

#include "platform/texts.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPalette>
#include <QToolButton>

DriveButtons::DriveButtons(QWidget* parent) : QWidget(parent) {
    setFixedHeight(LineHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DriveButtons::rebuild(const DriveList& list) {
    for (size_t side = 0; side < rows_.size(); ++side) {
        Row& row = rows_[side];
        for (QToolButton* b : row.buttons) {
            delete b;
        }
        delete row.group;
        row = Row{};
        row.group = new QButtonGroup(this);
        row.group->setExclusive(true);
        const auto addButton = [&](const TalapDrivekFileEntry& e, const QString& caption,
                                   const QString& drive) {
            auto* b = new QToolButton(this);
            b->setCheckable(true);
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                    : Qt::ToolButtonTextBesideIcon);
            b->setIcon(QIcon::fromTheme(e.iconName));
            b->setIconSize(QSize(16, 16));
            b->setToolTip(e.szDisplayName);
            b->setProperty("hint", e.szDisplayName);
            const QFontMetrics metrics(b->font());
            const int room = MaxButtonWidth - 16 - 14;
            b->setText(metrics.elidedText(caption, Qt::ElideMiddle, room));
            const int width = caption.isEmpty()
                                  ? MinButtonWidth
                                  : std::clamp(16 + 14 + metrics.horizontalAdvance(b->text()),
                                               MinButtonWidth, MaxButtonWidth);
            b->setFixedSize(width, ButtonHeight);
            b->installEventFilter(this);
            const int index = int(row.buttons.size());
            row.group->addButton(b, index);
            row.buttons.push_back(b);
            row.drives.push_back(drive);
            const auto panelSide = PanelSide(side);
            connect(b, &QToolButton::clicked, this, [this, panelSide, drive] {
                if (drive.isEmpty()) {
                    Q_EMIT computerClicked(panelSide);
                } else {
                    Q_EMIT driveClicked(panelSide, drive);
                }
            });
            b->show();
            showResponding(b, !notResponding_.contains(drive));
        };
        for (int index : list.driveIndexes()) {
            const TalapDrivekFileEntry& e = list.at(index);
            addButton(e, e.rovidnev, e.hosszunev);
        }
        if (list.count() > 0) {
            addButton(list.at(0), QString(), QString());
        }
    }
    relayout();
}

QToolButton* DriveButtons::computerButton(PanelSide side) const {
    const Row& row = rows_[size_t(side)];
    return row.buttons.empty() ? nullptr : row.buttons.back();
}

void DriveButtons::press(PanelSide side, const QString& drive) {
    const Row& row = rows_[size_t(side)];
    for (size_t i = 0; i < row.buttons.size(); ++i) {
        if (!drive.isEmpty() && row.drives[i] == drive) {
            row.buttons[i]->setChecked(true);
            return;
        }
    }
    pressComputer(side);
}

void DriveButtons::pressComputer(PanelSide side) {
    if (QToolButton* b = computerButton(side)) {
        b->setChecked(true);
    }
}

QString DriveButtons::pressedDrive(PanelSide side) const {
    const Row& row = rows_[size_t(side)];
    const int id = row.group ? row.group->checkedId() : -1;
    return id >= 0 && size_t(id) < row.drives.size() ? row.drives[size_t(id)] : QString();
}

int DriveButtons::placeRow(const Row& row, int x0, int width, bool move) const {
    int x = 1;
    int y = 1;
    int lines = 1;
    for (QToolButton* b : row.buttons) {
        if (x > 2 && x + b->width() >= width) {
            x = 2;
            y += LineHeight;
            ++lines;
        }
        if (move) {
            b->move(x0 + x, y);
        }
        x += b->width() + 1;
    }
    return lines;
}

int DriveButtons::heightFor(int width) const {
    const int half = width / 2;
    const int lines =
        std::max(placeRow(rows_[0], 0, half, false), placeRow(rows_[1], half, width - half, false));
    return lines * LineHeight;
}

void DriveButtons::relayout() {
    const int half = width() / 2;
    placeRow(rows_[0], 0, half, true);
    placeRow(rows_[1], half, width() - half, true);
    const int needed = heightFor(width());
    if (height() != needed) {
        setFixedHeight(needed);
    }
}

void DriveButtons::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool DriveButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        for (size_t side = 0; side < rows_.size(); ++side) {
            const Row& row = rows_[side];
            for (size_t i = 0; i < row.buttons.size(); ++i) {
                if (row.buttons[i] == watched && !row.drives[i].isEmpty()) {
                    Q_EMIT drivePropertiesRequested(PanelSide(side), row.drives[i]);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DriveButtons::setResponding(const QString& drive, bool responding) {
    if (responding) {
        notResponding_.remove(drive);
    } else {
        notResponding_.insert(drive);
    }
    for (const Row& row : rows_) {
        for (size_t i = 0; i < row.buttons.size(); ++i) {
            if (row.drives[i] == drive) {
                showResponding(row.buttons[i], responding);
            }
        }
    }
}

void DriveButtons::showResponding(QToolButton* button, bool responding) {
    // Greyed but still a button: entering the drive shows the panel reading, and Esc leaves.
    const QString hint = button->property("hint").toString();
    button->setToolTip(responding ? hint
                                  : hint + platform::Texts::current().text(" (not responding)"));
    QPalette palette = this->palette();
    if (!responding) {
        palette.setColor(QPalette::ButtonText,
                         palette.color(QPalette::Disabled, QPalette::ButtonText));
    }
    button->setPalette(palette);
}
