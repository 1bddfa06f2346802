#pragma once
// Holds one reference of a reference-counted engine object for a scope and drops it at the end, so that a
// failing assertion does not leak the object.
namespace tessim_test
{
template <class T> struct Held
{
    explicit Held(T* p) : a(p) {}
    ~Held() { a->drop(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return a; }
    T& operator*() const { return *a; }
    T* a;
};
} // namespace tessim_test
