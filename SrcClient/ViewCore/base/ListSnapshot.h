// A copy of a list of object pointers, taken before the objects are called: an object may
// take itself or others off the list, or add new ones, while it runs, so the walk goes over
// the copy and touches only the entries still listed. The copy of a list of up to 16 entries
// stays on the stack; a longer list is copied to the heap. Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_LISTSNAPSHOT_H
#define CLIENT_VIEWCORE_BASE_LISTSNAPSHOT_H

#include <stddef.h>

#include <vector>

template <class T, size_t N = 16>
class ListSnapshot {
public:
    explicit ListSnapshot(const std::vector<T*>& list) : m_count(list.size()) {
        if (m_count <= N) {
            for (size_t i = 0; i < m_count; ++i) m_inline[i] = list[i];
        } else {
            m_heap.assign(list.begin(), list.end());
        }
    }
    ListSnapshot(const ListSnapshot&) = delete;
    ListSnapshot& operator=(const ListSnapshot&) = delete;

    T* const* begin() const { return m_count <= N ? m_inline : m_heap.data(); }
    T* const* end() const { return begin() + m_count; }
    size_t size() const { return m_count; }

private:
    size_t m_count;
    T* m_inline[N];
    std::vector<T*> m_heap;
};

#endif
