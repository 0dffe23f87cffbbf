#include "console/ui/consolefontdialog.h"

#include "platform/texts.h"
#include "settings/ui/fontdialog.h"

std::optional<FontChoice>
ConsoleFontDialog::ask(const FontChoice& initial, bool english,
                       const std::function<void(const FontChoice&)>& apply, QWidget* parent) {
    FontDialog dialog(initial.font, english, parent);
    dialog.offerFixedPitchOnly();
    dialog.offerColor(initial.color,
                      platform::Texts(english).text("Colour:"));
    QObject::connect(&dialog, &FontDialog::applied, &dialog, [&dialog, &apply](const QFont& font) {
        apply(FontChoice{font, dialog.chosenColor()});
    });
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return FontChoice{dialog.chosenFont(), dialog.chosenColor()};
}
