#include "platform/tween/SequenceBuilder.h"

#include "platform/Log.h"

#include <algorithm>
#include <string>

TweenRecord* SequenceBuilder::Open(TweenRecord* seq, const char* what) {
    if (seq == nullptr || !seq->isSequence) {
        Log::Warning(std::string(what) + " ignored: the sequence is empty or already removed");
        return nullptr;
    }
    if (seq->begun) {
        Log::Warning(std::string(what) + " ignored: the sequence has already started playing");
        return nullptr;
    }
    return seq;
}

float SequenceBuilder::StartOf(const TweenRecord& seq, Placement placement, float at) {
    return placement == Placement::Append ? seq.duration
           : placement == Placement::Join ? seq.lastStart
                                          : std::max(0.0f, at);
}

bool SequenceBuilder::AddTween(TweenRecord& seq, TweenRecord* child, uint32_t childIndex, Placement placement,
                               float at) {
    if (child == nullptr) {
        Log::Warning("adding a tween to a sequence ignored: the tween is empty or already removed");
        return false;
    }
    if (child->isSequence) {
        Log::Warning("adding a sequence to a sequence ignored: sequences do not nest, add its steps instead");
        return false;
    }
    if (child->nested) {
        Log::Warning("adding a tween to a sequence ignored: it is already in a sequence");
        return false;
    }
    if (child->begun) {
        Log::Warning("adding a tween to a sequence ignored: the tween has already started playing");
        return false;
    }
    if (child->loops < 0) {
        Log::Warning("a tween looping forever inside a sequence plays one loop");
        child->loops = 1;
    }
    child->nested = true;
    const float place = StartOf(seq, placement, at);
    SequenceStep step;
    step.at = place + std::max(0.0f, child->delay);
    step.length = static_cast<float>(child->PlayLength());
    step.child = childIndex;
    step.order = seq.stepCount++;
    seq.lastStart = place;
    seq.duration = std::max(seq.duration, step.at + step.length);
    seq.steps.push_back(std::move(step));
    return true;
}

void SequenceBuilder::AddCallback(TweenRecord& seq, Callback callback, Placement placement, float at) {
    const float place = StartOf(seq, placement, at);
    SequenceStep step;
    step.at = place;
    step.child = TweenRecord::NO_CHILD;
    step.order = seq.stepCount++;
    step.callback = std::move(callback);
    seq.lastStart = place;
    seq.duration = std::max(seq.duration, place);
    seq.steps.push_back(std::move(step));
}

void SequenceBuilder::AddInterval(TweenRecord& seq, float seconds) {
    seq.lastStart = seq.duration;
    seq.duration += std::max(0.0f, seconds);
}
