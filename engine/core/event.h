#pragma once
// Multicast callbacks. Subscribers unsubscribe with the token they got;
// raising an event with no subscribers does nothing. Subscribing or
// unsubscribing while the event is being raised is safe.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Subscription {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Subscription subscribe(Callback cb) {
        handlers_.push_back({nextId_, std::move(cb)});
        return Subscription{nextId_++};
    }
    void unsubscribe(Subscription& s) {
        for (auto& h : handlers_)
            if (h.id == s.id) h.id = 0;  // erased after the current raise
        s.id = 0;
        if (depth_ == 0) compact();
    }
    bool empty() const {
        return std::none_of(handlers_.begin(), handlers_.end(), [](auto& h) { return h.id != 0; });
    }
    size_t size() const {
        return std::count_if(handlers_.begin(), handlers_.end(), [](auto& h) { return h.id != 0; });
    }
    void clear() {
        for (auto& h : handlers_) h.id = 0;
        if (depth_ == 0) compact();
    }

    void invoke(Args... args) {
        if (handlers_.empty()) return;
        ++depth_;
        // Handlers added during the raise wait for the next one.
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i)
            if (handlers_[i].id != 0) {
                // A copy: a handler that subscribes may move the list under us.
                Callback fn = handlers_[i].fn;
                fn(args...);
            }
        if (--depth_ == 0) compact();
    }

private:
    struct Handler {
        uint64_t id;
        Callback fn;
    };
    void compact() {
        handlers_.erase(
            std::remove_if(handlers_.begin(), handlers_.end(), [](auto& h) { return h.id == 0; }),
            handlers_.end());
    }
    std::vector<Handler> handlers_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
