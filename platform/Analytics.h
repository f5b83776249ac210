#pragma once
// The analytics service. The game initialises it once per run; it keeps that fact here, on this
// machine, and sends nothing anywhere. The count lets tests check that a scene reload does not
// initialise it again.

class Analytics {
public:
    void Initialize();

    int initializeCount() const { return initializeCount_; }
    bool initialized() const { return initializeCount_ > 0; }

private:
    int initializeCount_ = 0;
};
