#pragma once

// Internal: one object of type T for each thread and call site, made on first use and destroyed when its thread
// ends. The lambda names the site, so that two sites wanting the same type get objects of their own:
//
//   ReachScratch& s = perThread<ReachScratch>([] {});
//
// Elsewhere this is a plain thread_local. MinGW-w64's emulated thread-local storage can free a thread_local's
// storage before the object's destructor runs as the thread ends, a use after free that crashes worker threads
// on exit. So the Windows build keeps only a pointer in thread-local storage, which needs no destructor, and
// destroys the object from a fiber-local storage callback, which Windows runs as the thread ends.

namespace gp::engine {

#ifdef _WIN32
namespace detail {
// Calls destroy(object) when the calling thread ends.
void destroyAtThreadEnd(void* object, void (*destroy)(void*));
} // namespace detail
#endif

template <typename T, typename Site> T& perThread(Site)
{
#ifdef _WIN32
    thread_local T* object = nullptr;
    if (object == nullptr) {
        object = new T();
        detail::destroyAtThreadEnd(object, [](void* p) { delete static_cast<T*>(p); });
    }
    return *object;
#else
    thread_local T object;
    return object;
#endif
}

} // namespace gp::engine
