#pragma once
// The password controls of the windows that take a password (the encryption window, the zip
// window and the search results archive window): the field, masked with "*", optionally a
// second field to type a new password again, the show-password button, and Generate, Save
// and Load Password. A generated or loaded password is not typed: both fields take it. The
// windows place the controls in their own layouts.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class LanguageTable;
class QBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class Dialogs;
}

class PasswordPanel : public QObject {
public:
    struct Options {
        // No blanks and at most 256 characters (the encryption rules); otherwise anything.
        bool restricted = true;
        bool repeat = false;   // the second field
        bool generator = true; // false: the Generate button is hidden and does nothing
        bool english = true;   // the language of the texts the program builds itself
    };

    // startFolder: where the password file dialogs start.
    PasswordPanel(QWidget& window, const LanguageTable& language, platform::Dialogs& dialogs,
                  Options options, std::function<QString()> startFolder);

    QString password() const;
    // The second field's text; the password itself when there is no second field.
    QString repeated() const;

    QLineEdit* edit() const { return edit_; }
    QLineEdit* repeatEdit() const { return repeatEdit_; }
    QPushButton* showButton() const { return showButton_; }
    QPushButton* generateButton() const { return generateButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* loadButton() const { return loadButton_; }

    // The field (and the second one) beside the show-password button.
    QLayout* fieldsLayout();
    // Generate, Save and Load, one below the other.
    void addButtons(QBoxLayout& column) const;
    // The layout of the encryption and zip windows: on the left the list (which takes the
    // room there is), what shows below it and the password fields; on the right the run
    // commands, these buttons and Close.
    void layOut(QWidget& window, const QList<QWidget*>& left, const QList<QPushButton*>& commands,
                QPushButton* close);

    void generate();
    void save();
    void load();

private:
    QString text(int line, const QString& builtIn) const;
    QLineEdit* makeField(QWidget& window) const;

    const LanguageTable& language_;
    platform::Dialogs& dialogs_;
    Options options_;
    std::function<QString()> startFolder_;
    QLineEdit* edit_ = nullptr;
    QLineEdit* repeatEdit_ = nullptr;
    QLabel* repeatLabel_ = nullptr;
    QPushButton* showButton_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
};
