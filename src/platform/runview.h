#pragma once
// What a run over a list of items shows and asks: the zip and unzip runs, the encrypt and
// decrypt runs and the delete run talk to the user only through it. A run calls it on its own
// thread; the windows' implementation (RunWindowView) brings every call to the window's
// thread. Questions wait for their answer.
#include "platform/dialogs.h"
#include "platform/operationui.h"

#include <QString>
#include <cstdint>

namespace platform {

class RunView {
public:
    virtual ~RunView() = default;

    // The list entry at hand.
    virtual void selectEntry(int /*index*/) {}
    // The item at hand: a listed path, or an entry of an archive.
    virtual void showName(const QString& /*name*/) {}
    // Progress of the item at hand and of the whole run.
    virtual void setBar(std::int64_t /*value*/, std::int64_t /*maximum*/) {}
    virtual void setGauge(std::int64_t /*value*/, std::int64_t /*maximum*/) {}
    // The entry is done; failure says why it was not, empty when it went through. The run
    // goes on once this returns, so a stop asked for here holds before the next entry.
    virtual void entryDone(int /*index*/, const QString& /*failure*/) {}
    // The entry is gone from disk: the window drops it from its list.
    virtual void entryRemoved(int /*index*/) {}
    // A question, or a message that has to be seen while the run goes on. Without a window
    // to ask, the safe way out: Cancel, No or Ok, the first of them offered.
    virtual Button ask(const QString& /*text*/, MessageIcon /*icon*/, Buttons buttons) {
        for (const Button b : {Cancel, No, Ok}) {
            if (buttons & b) {
                return b;
            }
        }
        return NoButton;
    }
    // An item would be written onto an existing one. By default it is left alone.
    virtual ConflictAnswer askConflict(const Conflict& /*conflict*/) {
        return {ConflictAction::Skip, false};
    }
};

} // namespace platform
