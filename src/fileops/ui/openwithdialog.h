#pragma once
// Open with: the applications GIO knows for the file's MIME type (the default first), a field
// for a command of the user's own, and whether the choice becomes the type's default.
#include "platform/applications.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;

class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    OpenWithDialog(const QString& path, const QString& mimeType,
                   const std::vector<platform::Application>& applications, bool english,
                   QWidget* parent = nullptr);

    // The chosen application's id; empty when a command was typed instead.
    QString applicationId() const;
    // The typed command; it wins over the list when not empty.
    QString command() const;
    bool setAsDefault() const;

    QListWidget* list() const { return list_; }
    QLineEdit* commandEdit() const { return command_; }
    QCheckBox* defaultBox() const { return default_; }

private:
    std::vector<platform::Application> applications_;
    QListWidget* list_;
    QLineEdit* command_;
    QCheckBox* default_;
};
