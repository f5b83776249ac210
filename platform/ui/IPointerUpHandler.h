#pragma once
// Implemented by a component that takes pointer-ups. The up of a press goes to the up handler
// found from the element the press landed on, wherever the finger is released.

class PointerEventData;

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
