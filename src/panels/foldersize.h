#pragma once
// The total size of the files below a folder (the Space key in a panel).
#include <QString>
#include <atomic>

class FolderSize {
public:
    struct Result {
        double bytes = 0;
        bool stopped = false; // the abort flag ended the walk; bytes is the partial sum
    };
    // Walks every item, hidden ones too, following links to folders but never into a folder
    // twice, so link loops end. Lets window events run while it walks.
    static Result sum(const QString& folder, const std::atomic<bool>& abort);
};
