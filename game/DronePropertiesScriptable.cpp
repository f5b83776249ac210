/*
 * Checks and describes the data fields of one drone level.
 */
#include "game/DronePropertiesScriptable.h"

bool DronePropertiesScriptable::ValidateData(std::string& error) const {
    // Written as a negated comparison so that NaN, which is not above 0 either, is refused along
    // with zero, the default, and negative values.
    if (!(chargeCapacity > 0.0f)) {
        error = "chargeCapacity must be above 0 seconds (it is " + std::to_string(chargeCapacity) + ")";
        return false;
    }
    return true;
}

void DronePropertiesScriptable::Describe(TypeBuilder<DronePropertiesScriptable>& t) {
    t.Field("chargeCapacity", &DronePropertiesScriptable::chargeCapacity)
        .Field("droneName", &DronePropertiesScriptable::droneName);
}

static DataAssetRegistration<DronePropertiesScriptable> registration("DronePropertiesScriptable");
