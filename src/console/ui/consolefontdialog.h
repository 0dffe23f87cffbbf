#pragma once
// The console window's font dialog: fixed-pitch fonts only, sizes 6 to 16, the effects
// (strike-out, underline, colour), and an Apply button that shows a font without closing.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QComboBox;
class QFontDialog;

struct FontChoice {
    QFont font;
    QColor color;
};

class ConsoleFontDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinimumSize = 6;
    static constexpr int MaximumSize = 16;

    ConsoleFontDialog(const FontChoice& initial, const QString& colorCaption,
                      QWidget* parent = nullptr);

    // The choice as it stands, its size brought into 6..16.
    FontChoice choice() const;

    // Asks modally; apply is called for each press of Apply. Nothing when cancelled.
    static std::optional<FontChoice> ask(const FontChoice& initial, const QString& colorCaption,
                                         const std::function<void(const FontChoice&)>& apply,
                                         QWidget* parent);

Q_SIGNALS:
    void applied(const FontChoice& choice);

private:
    QFontDialog* fonts_ = nullptr;
    QComboBox* colors_ = nullptr;
};
