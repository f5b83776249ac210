#pragma once
// The data asset of one drone level, shared read-only by every drone that names it: the full
// battery, in seconds of attack run, and the name the craft's label shows. Loaded from a file
// under content/data/:
//
//   { "type": "DronePropertiesScriptable", "chargeCapacity": 4, "droneName": "Hornet" }
//
// The capacity must be above 0 (the battery bar shows the charge as a fraction of it).

#include "platform/content/TypeRegistry.h"

#include <string>
#include <utility>

class DronePropertiesScriptable {
public:
    DronePropertiesScriptable() = default;
    DronePropertiesScriptable(float capacity, std::string name)
        : chargeCapacity(capacity), droneName(std::move(name)) {}

    float ChargeCapacity() const { return chargeCapacity; }
    const std::string& DroneName() const { return droneName; }

    bool ValidateData(std::string& error) const;
    static void Describe(TypeBuilder<DronePropertiesScriptable>& t);

private:
    float chargeCapacity = 0.0f;
    std::string droneName;
};
