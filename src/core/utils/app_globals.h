#pragma once

#include "core/session/session.h"

// The signed-in user as the payment and cart holders and the sales
// repository still read it, until they are given the session: a view of
// Session::user of the process's session.
namespace AppGlobals {
struct CurrentUser
{
    const std::optional<UserModel> &get() const { return Session::process().user; }
    explicit operator bool() const { return get().has_value(); }
    const UserModel *operator->() const { return &*get(); }
};
inline constexpr CurrentUser currentUser{};
} // namespace AppGlobals
