#pragma once
// Ctrl+Q, Commands > Quick view: the other panel gives its place to the quick view of the file
// under the active panel's cursor, which follows the cursor; Ctrl+Q again gives the panel back
// as it was (its folder, marks and cursor were never touched). Tab goes from the panel into
// the quick view and back. The quick view closes when the panel it covers is made active
// (a drive menu or a command chose it).
#include <QObject>
#include <QPointer>

class MainForm;
class PanelWidget;
class QAction;
class QuickViewPanel;

class QuickViewCommand : public QObject {
    Q_OBJECT
public:
    explicit QuickViewCommand(MainForm& form);
    ~QuickViewCommand() override;

    QAction* action() const { return action_; }
    bool isOn() const;
    QuickViewPanel* view() const;
    // The panel the quick view stands in for; null while it is off.
    PanelWidget* covered() const { return covered_; }
    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void close();
    void follow();
    void retranslate();

    MainForm& form_;
    QAction* action_;
    QPointer<PanelWidget> source_;
    QPointer<PanelWidget> covered_;
    // The widgets watched, compared as widgets: their events come also while the panels go.
    QPointer<QWidget> sourceList_;
    QPointer<QWidget> coveredWidget_;
    // Owned by the covered panel's widget, with which it would go.
    QPointer<QuickViewPanel> view_;
    QList<QMetaObject::Connection> connections_;
};
