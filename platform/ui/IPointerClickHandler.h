#pragma once
// Implemented by a component that takes clicks: a release over the same element (and so the
// same click handler) that the press landed on.

class PointerEventData;

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
