#pragma once
// The tools toolbar above the panels: 29 buttons that start system tools, then the refresh
// button, icons only, with hints.
#include "console/toolstable.h"

#include <QToolBar>
#include <functional>
#include <vector>

class QToolButton;

class ToolsBar : public QToolBar {
    Q_OBJECT
public:
    ToolsBar(const console::ToolsTable& table, QWidget* parent = nullptr);

    // The button of each entry of ToolsTable::buttons(), in that order.
    const std::vector<QToolButton*>& buttons() const { return buttons_; }
    QToolButton* button(const QString& name) const;
    // Hints from the language table (text(line, builtIn)).
    void retranslate(const std::function<QString(int, const QString&)>& text);

Q_SIGNALS:
    void toolClicked(const console::ToolButton& tool);

private:
    std::vector<QToolButton*> buttons_;
};
