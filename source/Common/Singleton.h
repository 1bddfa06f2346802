#pragma once

// One program-wide instance reached through a static pointer that its creator sets and clears; the
// template neither creates nor deletes the object.
template <typename T> class Singleton
{
public:
    static T* msSingleton;
    static T* GetSingleton() { return msSingleton; }
};

template <typename T> T* Singleton<T>::msSingleton = nullptr;
