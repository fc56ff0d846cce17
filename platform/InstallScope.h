#pragma once
// Installs a program-wide service object (a prompt, a clock) for the lifetime of the
// scope and then puts back the one it replaced.

namespace att::platform {

template <typename Service, Service* (*install)(Service*)>
class InstallScope {
public:
    explicit InstallScope(Service& service) : previous_(install(&service)) {}
    ~InstallScope() { install(previous_); }
    InstallScope(const InstallScope&) = delete;
    InstallScope& operator=(const InstallScope&) = delete;

private:
    Service* previous_;
};

}  // namespace att::platform
