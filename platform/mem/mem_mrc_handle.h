// Counted handles of the memory service: MEM_MRC_HANDLE_TO<T> shares one
// object among its copies and destroys it when the last copy goes.
//
//     MEM_MRC_HANDLE_TO<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
//     if (project.is_null()) ...;            // none
//     project->get_name();
//     project.release();                     // this copy lets go
//
// A handle made from a new object owns it; copies add to the count. One
// thread uses a handle (the count itself is thread-safe).
#pragma once

#include <memory>
#include <utility>

template <typename T>
class MEM_MRC_HANDLE_TO {
  public:
    MEM_MRC_HANDLE_TO() = default;
    // Takes `object` (may be null: an empty handle).
    explicit MEM_MRC_HANDLE_TO(T* object) : m_object(object) {}

    T* get() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    bool is_null() const { return m_object == nullptr; }
    explicit operator bool() const { return m_object != nullptr; }
    // The copies sharing the object (0 for an empty handle).
    long use_count() const { return m_object.use_count(); }
    // Lets go of the object; the handle is empty afterwards.
    void release() { m_object.reset(); }

  private:
    std::shared_ptr<T> m_object;
};
