#pragma once
// A multicast list of actions, called synchronously in the order they were added. Adding the
// same listener twice registers it twice; removing removes every registration equal in method
// and target. A listener removed during a raise is not called afterwards in that raise; one
// added during a raise is first called at the next raise. Reserve makes room for listeners to
// come, so adding them later allocates nothing.

#include "core/Action.h"

#include <memory>
#include <vector>

template <class... Args> class Event {
public:
    using Listener = Action<Args...>;

    void AddListener(Listener listener) {
        if (spares_.empty()) {
            entries_.push_back(std::make_shared<Entry>(Entry{std::move(listener), false}));
            return;
        }
        std::shared_ptr<Entry> entry = std::move(spares_.back());
        spares_.pop_back();
        *entry = Entry{std::move(listener), false};
        entries_.push_back(std::move(entry));
    }

    // Room for `more` listeners beyond those registered now; a removed listener's room is kept
    // for the next one.
    void Reserve(int more) {
        if (more <= 0) {
            return;
        }
        const size_t extra = static_cast<size_t>(more);
        entries_.reserve(entries_.size() + extra);
        spares_.reserve(spares_.size() + extra);
        while (spares_.size() < spares_.capacity()) {
            spares_.push_back(std::make_shared<Entry>(Entry{Listener(), true}));
        }
    }

    void RemoveListener(const Listener& listener) {
        for (auto& e : entries_) {
            if (!e->removed && e->listener == listener) {
                e->removed = true;
                swept_ = false;
            }
        }
        Sweep();
    }

    void RemoveAllListeners() {
        for (auto& e : entries_) {
            e->removed = true;
        }
        swept_ = false;
        Sweep();
    }

    void Invoke(Args... args) {
        // Only the listeners present when the raise began are walked; each entry is held by a
        // shared pointer so a listener that adds others cannot move the one being called.
        const size_t count = entries_.size();
        ++raising_;
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            std::shared_ptr<Entry> e = entries_[i];
            if (!e->removed) {
                e->listener.Invoke(args...);
            }
        }
        --raising_;
        Sweep();
    }

    int ListenerCount() const {
        int n = 0;
        for (const auto& e : entries_) {
            n += e->removed ? 0 : 1;
        }
        return n;
    }

private:
    struct Entry {
        Listener listener;
        bool removed;
    };

    void Sweep() {
        if (raising_ > 0 || swept_) {
            return;
        }
        std::erase_if(entries_, [this](std::shared_ptr<Entry>& e) {
            if (!e->removed) {
                return false;
            }
            // Kept for a later listener when nothing else holds it and there is room.
            if (e.use_count() == 1 && spares_.size() < spares_.capacity()) {
                e->listener = Listener();
                spares_.push_back(std::move(e));
            }
            return true;
        });
        swept_ = true;
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> spares_;
    int raising_ = 0;
    bool swept_ = true;
};
