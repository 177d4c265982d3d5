#pragma once
// Typed per-world storage for the state that access points such as
// Singleton<T>::Instance() or Prefs hand out. Each service type gets a small
// index the first time it is asked for, so a lookup is one vector read.

#include <cstddef>
#include <memory>

namespace engine::detail {

std::size_t nextServiceId();

template <class T>
std::size_t serviceId() {
    static const std::size_t id = nextServiceId();
    return id;
}

struct ServiceHolderBase {
    virtual ~ServiceHolderBase() = default;
};

template <class T>
struct ServiceHolder final : ServiceHolderBase {
    T value{};
};

}  // namespace engine::detail
