/*
 * Counts initialisations and logs a message for the first one only.
 */
#include "platform/Analytics.h"

#include "platform/Log.h"

void Analytics::Initialize() {
    ++initializeCount_;
    if (initializeCount_ == 1) {
        Log::Info("analytics initialised (recorded locally, nothing is sent)");
    }
}
