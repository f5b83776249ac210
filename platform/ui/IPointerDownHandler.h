#pragma once
// Implemented by a component that takes pointer-downs: those that land on its own element, or
// on an element below it that has no pointer-down handler of its own.

class PointerEventData;

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
