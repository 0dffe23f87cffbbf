#pragma once
// The font chooser of the panels, the viewer and the console: family, bold and italic, sizes 6
// to 16, the effects underline and strike-out (and a colour where one is asked for), a sample,
// and OK, Cancel and Apply. Apply hands the font over without closing. Bold and italic are
// taken from the font itself, so a family's style names ("Oblique", "Book") never decide them.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;

class FontDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinSize = 6;
    static constexpr int MaxSize = 16;

    FontDialog(const QFont& initial, bool english, QWidget* parent = nullptr);

    QFont chosenFont() const;
    void setChosenFont(const QFont& font);
    // Only fixed-pitch families are offered (hex and text views, the console).
    void offerFixedPitchOnly();
    // A colour choice among the sixteen basic colours (and initial, when it is none of them).
    void offerColor(const QColor& initial, const QString& caption);
    QColor chosenColor() const;

    QFontComboBox* familyBox() const { return family_; }
    QListWidget* sizeList() const { return sizes_; }
    QCheckBox* boldBox() const { return bold_; }
    QCheckBox* italicBox() const { return italic_; }
    QCheckBox* underlineBox() const { return underline_; }
    QCheckBox* strikeOutBox() const { return strikeOut_; }
    QComboBox* colorBox() const { return colors_; }
    QDialogButtonBox* buttons() const { return buttons_; }

    // Runs the dialog modally; apply receives the font at each Apply. Nothing when cancelled.
    static std::optional<QFont> choose(const QFont& initial, bool english,
                                       const std::function<void(const QFont&)>& apply,
                                       QWidget* parent, bool fixedPitchOnly = false);

Q_SIGNALS:
    void applied(const QFont& font);

private:
    void updateSample();

    QFontComboBox* family_;
    QListWidget* sizes_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QCheckBox* strikeOut_;
    QLineEdit* sample_;
    QComboBox* colors_ = nullptr;
    QDialogButtonBox* buttons_;
    QFont initialFamily_;
    bool familyChosen_ = false;
};
