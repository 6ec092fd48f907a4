#pragma once

// Memory of a reader's syntax-tree nodes. A reader builds a dozen nodes per
// line and frees them a line later, so freed slots go on a list per size and
// are handed out again: after the first lines a run allocates nothing more.

#include <gantrel/logast.h>

#include <new>
#include <utility>
#include <vector>

namespace NS_Gantrel {

class TAstPool
{
public:
    TAstPool() = default;
    TAstPool(TAstPool const&) = delete;
    TAstPool& operator=(TAstPool const&) = delete;
    ~TAstPool()
    {
        for (void* block : blocks)
            ::operator delete(block);
    }

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        constexpr int cls = int((sizeof(T) + Granule - 1) / Granule);
        static_assert(cls < Classes, "node too large for the pool");
        void* slot = take(cls);
        T* node = new (slot) T(std::forward<Args>(args)...);
        node->poolClass = cls;
        return node;
    }

    // Destroys a node made by make() (or one made with new).
    void destroy(TAst const* node)
    {
        TAst* n = const_cast<TAst*>(node);
        int const cls = n->poolClass;
        if (cls < 0) { // built with new
            delete n;
            return;
        }
        n->~TAst();
        Free* slot = reinterpret_cast<Free*>(n);
        slot->next = freeLists[cls];
        freeLists[cls] = slot;
    }

private:
    static constexpr size_t Granule = 32;
    static constexpr int Classes = 40;
    struct Free
    {
        Free* next;
    };

    void* take(int cls)
    {
        if (Free* slot = freeLists[cls]) {
            freeLists[cls] = slot->next;
            return slot;
        }
        void* block = ::operator new(size_t(cls) * Granule);
        blocks.push_back(block);
        return block;
    }

    Free* freeLists[Classes] = {};
    std::vector<void*> blocks;
};

} // namespace NS_Gantrel
