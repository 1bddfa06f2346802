#pragma once
// One instance of T reached through a static pointer that its creator sets and clears.
template <class T> class Singleton
{
public:
    static T* msSingleton;
};
template <class T> T* Singleton<T>::msSingleton = nullptr;
