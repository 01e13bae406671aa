#include "base/cancel.hpp"

namespace vesiq::base {

namespace {

std::atomic<const std::atomic<bool>*> current{nullptr};

}  // namespace

CancelScope::CancelScope(const std::atomic<bool>& flag) : outer_(current.exchange(&flag)) {}

CancelScope::~CancelScope() { current.store(outer_); }

bool cancel_requested() noexcept {
    const std::atomic<bool>* flag = current.load();
    return flag && flag->load();
}

void cancellation_point() {
    if (cancel_requested()) throw Cancelled();
}

}  // namespace vesiq::base
