#include "platform/tween/Sequence.h"

namespace {

void AddTween(TweenId sequence, Tween tween, TweenManager::Placement placement, float at) {
    if (TweenManager* m = TweenManager::Current()) {
        m->AddTween(sequence, tween.id(), placement, at);
    }
}

void AddCallback(TweenId sequence, Callback callback, TweenManager::Placement placement, float at) {
    if (TweenManager* m = TweenManager::Current()) {
        m->AddCallback(sequence, std::move(callback), placement, at);
    }
}

} // namespace

Sequence Sequence::Append(Tween tween) const {
    AddTween(id_, tween, TweenManager::Placement::Append, 0.0f);
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    AddTween(id_, tween, TweenManager::Placement::Join, 0.0f);
    return *this;
}

Sequence Sequence::Insert(float at, Tween tween) const {
    AddTween(id_, tween, TweenManager::Placement::Insert, at);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (TweenManager* m = TweenManager::Current()) {
        m->AddInterval(id_, seconds);
    }
    return *this;
}

Sequence Sequence::AppendCallback(Callback callback) const {
    AddCallback(id_, std::move(callback), TweenManager::Placement::Append, 0.0f);
    return *this;
}

Sequence Sequence::JoinCallback(Callback callback) const {
    AddCallback(id_, std::move(callback), TweenManager::Placement::Join, 0.0f);
    return *this;
}

Sequence Sequence::InsertCallback(float at, Callback callback) const {
    AddCallback(id_, std::move(callback), TweenManager::Placement::Insert, at);
    return *this;
}
