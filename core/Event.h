#pragma once
// A multicast list of actions, called synchronously in the order they were added. Adding the
// same listener twice registers it twice; removing removes every registration equal in method
// and target. A listener removed during a raise is not called afterwards in that raise; one
// added during a raise is first called at the next raise.

#include "core/Action.h"

#include <memory>
#include <vector>

template <class... Args> class Event {
public:
    using Listener = Action<Args...>;

    void AddListener(Listener listener) {
        entries_.push_back(std::make_shared<Entry>(Entry{std::move(listener), false}));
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
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
        swept_ = true;
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    int raising_ = 0;
    bool swept_ = true;
};
