#include "console/ui/toolsbar.h"

#include "platform/symbolicicon.h"

#include <QIcon>
#include <QToolButton>

namespace {

// The first icon of the list the theme has, a "-symbolic" variant included; a symbolic one
// takes the colour of the text, whatever the style.
QIcon themeIcon(const QStringList& names) {
    for (const QString& name : names) {
        for (const QString& candidate : {name, name + QStringLiteral("-symbolic")}) {
            if (QIcon::hasThemeIcon(candidate)) {
                return platform::SymbolicIcon::isSymbolic(candidate)
                           ? platform::SymbolicIcon::fromTheme(candidate)
                           : QIcon::fromTheme(candidate);
            }
        }
    }
    return {};
}

} // namespace

ToolsBar::ToolsBar(const console::ToolsTable& table, QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("ICPTB"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    for (const console::ToolButton& tool : console::ToolsTable::buttons()) {
        auto* button = new QToolButton(this);
        const QString name = QString::fromLatin1(tool.name);
        button->setObjectName(name);
        button->setFixedSize(40, 38);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        QIcon icon = themeIcon(table.icons(name));
        if (icon.isNull()) {
            // No icon at all would leave an empty square: the hint's first letters stand in.
            button->setText(QString::fromUtf8(tool.hint).left(2));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            button->setIcon(icon);
        }
        // A tool with nothing to try would do nothing when clicked.
        button->setEnabled(tool.kind != console::ToolButton::Kind::Programs ||
                           !table.programs(name).isEmpty());
        connect(button, &QToolButton::clicked, this, [this, tool] { Q_EMIT toolClicked(tool); });
        addWidget(button);
        buttons_.push_back(button);
    }
    retranslate([](int, const QString& builtIn) { return builtIn; });
}

QToolButton* ToolsBar::button(const QString& name) const {
    for (QToolButton* button : buttons_) {
        if (button->objectName() == name) {
            return button;
        }
    }
    return nullptr;
}

void ToolsBar::retranslate(const std::function<QString(int, const QString&)>& text) {
    const std::vector<console::ToolButton>& tools = console::ToolsTable::buttons();
    for (std::size_t i = 0; i < tools.size(); ++i) {
        QString hint = text(tools[i].hintLine, QString::fromUtf8(tools[i].hint));
        hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        buttons_[i]->setToolTip(hint);
    }
}
