#pragma once
// Implemented by a component that reacts to being pressed: the pointer input hands a press to
// the IPickable on the object its ray hits (on that object itself, not its parents), while
// picking is switched on.

class IPickable {
public:
    virtual ~IPickable() = default;
    virtual void OnPick() = 0;
};
