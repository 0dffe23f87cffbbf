#pragma once
// The pack question of Alt+F5: the archive's name (proposed from the selection, its extension
// following the format), the format, the compression level on the format's own scale, an
// optional password (zip: AES-256 or the traditional zip encryption; 7z: AES, when 7-Zip is
// installed; tar: none) and "one archive per item". The rules are ArchivePacker's; the pack
// command fills this and reads request() back.
#include "archivefs/archivepacker.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace archivefs {

class PackForm : public QDialog {
    Q_OBJECT
public:
    // names: the items of folder to pack; destination: where the archive goes.
    PackForm(const QString& folder, const QStringList& names, const QString& destination,
             QWidget* parent = nullptr);

    // What was chosen, with the folder, the names and the destination given.
    PackRequest request() const;

    QLabel* summary;
    QLineEdit* name;
    QComboBox* format;
    QSpinBox* level;
    QLineEdit* password;
    QLineEdit* passwordAgain;
    QComboBox* encryption; // zip only: AES-256 or the traditional zip encryption
    QCheckBox* onePerItem;

private:
    void formatChosen();
    void updateState();
    PackFormat chosenFormat() const;

    QString folder_;
    QStringList names_;
    QString destination_;
    PackFormat shown_ = PackFormat::Zip;
    class QPushButton* ok_ = nullptr;
};

} // namespace archivefs
