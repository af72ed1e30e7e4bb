#ifndef VIEWCORE_LIVEOBJECTS_H
#define VIEWCORE_LIVEOBJECTS_H

#include <stdint.h>

#include <unordered_set>
#include <utility>

// The objects of one kind that are alive, so that what still plays by itself when the library
// shuts down (magic whose owner has gone, sprites without a listener) can be ended then. Each
// object lists itself when it is made and unlists itself when it is destroyed.
template <class T>
class LiveObjects {
public:
    static void Add(T* object) { Set().insert(object); }
    static void Remove(T* object) { Set().erase(object); }
    // The first live object the predicate holds for, or null. The predicate sees live objects
    // only, so it may touch them; an address from outside is compared, never followed.
    template <class Pred>
    static T* Find(Pred pred) {
        for (T* object : Set())
            if (pred(object)) return object;
        return nullptr;
    }
    // The live object whose Base part lies at `address`, or null: a lookup, not a walk. The
    // offset of the Base part is read on a live object (Base is a base that is not virtual,
    // checked at compile time, so the offset is the same in every T); the address is
    // compared, never followed.
    template <class Base>
    static T* FindByBase(const Base* address) {
        static_assert(sizeof(static_cast<const T*>(std::declval<const Base*>())) > 0, "a base that is not virtual");
        if (!address || Set().empty()) return nullptr;
        const T* any = *Set().begin();
        const uintptr_t offset =
            reinterpret_cast<uintptr_t>(static_cast<const Base*>(any)) - reinterpret_cast<uintptr_t>(any);
        auto it = Set().find(reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(address) - offset));
        return it != Set().end() && static_cast<const Base*>(*it) == address ? *it : nullptr;
    }
    // Ends every object still alive with `end`, which destroys it (and may destroy others on
    // the way); one that outlives its end is unlisted all the same. Each end is guarded: one
    // that fails does not stop the others.
    template <class End>
    static void EndAll(End end) {
        while (!Set().empty()) {
            T* object = *Set().begin();
            EndGuarded(end, object);
            Set().erase(object);
        }
    }
    // The same for the objects `chosen` picks, one at a time (an end may destroy others, or
    // make new ones, on the way); the others stay listed.
    template <class Chosen, class End>
    static void EndAllChosen(Chosen chosen, End end) {
        for (;;) {
            T* object = nullptr;
            for (T* candidate : Set())
                if (chosen(candidate)) {
                    object = candidate;
                    break;
                }
            if (!object) return;
            EndGuarded(end, object);
            Set().erase(object);
        }
    }

private:
    template <class End>
    static void EndGuarded(End& end, T* object) {
        try {
            end(object);
        } catch (...) {
        }
    }

    static std::unordered_set<T*>& Set() {
        static std::unordered_set<T*> live;
        return live;
    }
};

#endif
