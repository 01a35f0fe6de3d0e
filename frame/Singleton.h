// Single-instance access to a scene-wide manager. A manager derives from Singleton of
// itself (class TutorialManager : public Singleton<TutorialManager>) and is then reached
// with TutorialManager::Instance(). The accessor never creates anything: it returns the
// first component of type T (or derived) on an active object of the loaded scenes, or
// nullptr. The result is cached per T and reused until its component is destroyed, so
// after a scene load the next call finds the new scene's manager.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "platform/scene/World.h"

#include <mutex>

namespace sf {

template <class T> class Singleton : public Component {
public:
    static T* Instance() {
        std::lock_guard<std::mutex> hold(_lock);
        // A weak handle: a destroyed manager (a scene unload) reads as absent here.
        World* world = World::current();
        T* cached = _instance.get();
        if (!cached || (world && &cached->world() != world))
            _instance = world ? world->template findComponent<T>() : nullptr;
        return _instance.get();
    }

private:
    // One lock and one cache for every T, shared by all worlds of the run.
    inline static std::mutex _lock;
    inline static Ref<T> _instance;
};

} // namespace sf
