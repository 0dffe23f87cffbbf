#include "viewer/ui/hexpanel.h"

#include "viewer/hexdocument.h"
#include "viewer/hexlinemodel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using viewer::HexNavigator;

HexPanel::HexPanel(viewer::HexDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), model_(new viewer::HexLineModel(document, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("Label1"));
    percent_->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(percent_);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("FileView"));
    list_->setModel(model_);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setWordWrap(false);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar_->setSingleStep(1);
    row->addWidget(list_, 1);
    row->addWidget(scrollBar_);
    layout->addLayout(row, 1);

    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    scrollBar_->installEventFilter(this);
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &HexPanel::onScrollAction);
    connect(model_, &viewer::HexLineModel::readFailed, this, [this](int error) {
        // One message for a part of the file that cannot be read, however many rows need it.
        if (!reportedReadError_) {
            reportedReadError_ = true;
            QMetaObject::invokeMethod(
                this, [this, error] { Q_EMIT readFailed(error); }, Qt::QueuedConnection);
        }
    });
    setListFont(QFont(QStringLiteral("Consolas"), 12), Qt::black);
}

qint64 HexPanel::offset() const {
    return model_->offset();
}

int HexPanel::visibleRows() const {
    return std::max(1, model_->rows());
}

void HexPanel::setListFont(const QFont& font, const QColor& color) {
    list_->setFont(font);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Text, color);
    list_->setPalette(palette);
    fitRows();
    list_->viewport()->update();
}

HexNavigator::View HexPanel::view() const {
    HexNavigator::View v;
    v.offset = model_->offset();
    v.visible = visibleRows();
    v.maxOffset = document_.maxOffset();
    v.fileSize = document_.fileSize();
    v.scrollMaximum = HexNavigator::scrollMaximum(v.maxOffset);
    return v;
}

void HexPanel::documentOpened(bool focus) {
    reportedReadError_ = false;
    model_->reload();
    fitRows();
    scrollBar_->setRange(
        0, document_.readable() ? HexNavigator::scrollMaximum(document_.maxOffset()) : 0);
    scrollBar_->setValue(0);
    percent_->clear();
    selectRow(0);
    if (focus) {
        list_->setFocus();
    }
}

void HexPanel::setOffset(qint64 offset) {
    apply(HexNavigator::Move{offset, std::nullopt, false});
}

void HexPanel::showLine(qint64 line) {
    const HexNavigator::View v = view();
    const qint64 offset =
        std::clamp<qint64>(line - v.visible / 3, 0, HexNavigator::bottomOffset(v));
    const int position =
        v.maxOffset > 0 ? int(double(offset) / double(v.maxOffset) * v.scrollMaximum) : 0;
    apply(HexNavigator::Move{offset, std::min(position, v.scrollMaximum), false});
    selectRow(int(line - offset));
    list_->setFocus();
}

void HexPanel::fitRows() {
    if (model_->rows() == 0) {
        model_->setRows(1);
    }
    const int rowHeight = std::max(1, list_->sizeHintForRow(0));
    const int rows = std::max(1, list_->viewport()->height() / rowHeight);
    model_->setRows(rows);
    scrollBar_->setPageStep(rows);
}

int HexPanel::focusRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : 0;
}

bool HexPanel::lastRowSelected() const {
    return list_->selectionModel()->isRowSelected(visibleRows() - 1, QModelIndex());
}

void HexPanel::selectRow(int row) {
    if (model_->rows() == 0) {
        return;
    }
    const QModelIndex index = model_->index(std::clamp(row, 0, model_->rows() - 1));
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void HexPanel::apply(const HexNavigator::Move& move) {
    if (move.offset != model_->offset()) {
        model_->setOffset(move.offset);
    }
    percent_->setText(HexNavigator::percentText(view()));
    if (move.scrollPosition) {
        // Within the bar's own action the slider position is what the action ends with;
        // elsewhere setting it would trigger a thumb move of its own.
        if (inScrollAction_) {
            scrollBar_->setSliderPosition(*move.scrollPosition);
        } else {
            scrollBar_->setValue(*move.scrollPosition);
        }
    }
    if (move.focusList && !lastRowSelected()) {
        list_->setFocus();
        const QModelIndex current = list_->currentIndex();
        if (!current.isValid()) {
            selectRow(0);
        }
    }
}

void HexPanel::onScrollAction(int action) {
    using Action = HexNavigator::ScrollAction;
    Action mapped;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        mapped = Action::LineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        mapped = Action::LineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        mapped = Action::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        mapped = Action::PageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        mapped = Action::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        mapped = Action::Bottom;
        break;
    case QAbstractSlider::SliderMove:
        mapped = Action::Track;
        break;
    default:
        return;
    }
    inScrollAction_ = true;
    apply(HexNavigator::scroll(view(), mapped, scrollBar_->sliderPosition()));
    inScrollAction_ = false;
}

void HexPanel::copySelection() const {
    QStringList lines;
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    std::vector<int> order;
    for (const QModelIndex& index : rows) {
        order.push_back(index.row());
    }
    std::sort(order.begin(), order.end());
    for (const int row : order) {
        const QString text = model_->data(model_->index(row)).toString();
        if (!text.isEmpty()) {
            lines << text;
        }
    }
    if (!lines.isEmpty()) {
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

bool HexPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        fitRows();
        return false;
    }
    if (event->type() == QEvent::Wheel &&
        (watched == list_->viewport() || watched == scrollBar_ || watched == list_)) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta < 0 && isVisible()) {
            if (!lastRowSelected()) {
                list_->setFocus();
            }
            apply(HexNavigator::wheelDown(view()));
        } else if (delta > 0) {
            apply(HexNavigator::wheelUp(view()));
        }
        return true;
    }
    if (watched == list_ && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event) == QKeySequence::Copy) {
        // Ctrl+C copies the lines, before any shortcut of the window the panel stands in.
        event->accept();
        return true;
    }
    if (watched != list_ || event->type() != QEvent::KeyPress || !isVisible()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    if (key == QKeySequence::Copy) {
        copySelection();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_PageUp:
        apply(HexNavigator::pageUp(view(), focusRow()));
        return false;
    case Qt::Key_PageDown:
        apply(HexNavigator::pageDown(view(), focusRow()));
        return false;
    case Qt::Key_Up:
        apply(HexNavigator::up(view(), focusRow()));
        return false;
    case Qt::Key_Down:
        apply(HexNavigator::down(view(), focusRow()));
        return false;
    case Qt::Key_Home:
        if (control) {
            apply(HexNavigator::home(view()));
            selectRow(0);
            return true;
        }
        return false;
    case Qt::Key_End:
        if (control) {
            const int row = HexNavigator::endRow(view());
            apply(HexNavigator::end(view()));
            selectRow(row);
            return true;
        }
        return false;
    default:
        return false;
    }
}
