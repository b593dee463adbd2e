// DCALC_OBJECT_CONTEXT_TRACKER: the objects of one command context and the
// stack of objects the user has moved into.
//
// Every object the tool creates is registered under a unique id ("&" and no
// "-": the command word "&<id>-<command>" splits at hyphens). An object
// without an id gets "&<n>" from a counter that only grows; a taken id is
// changed until it is free (a final digit d becomes d + 1, otherwise "_0" is
// appended). The stack starts with the root object; commands that return
// another object push it (`add`), `parent` and `reset` move back down.
//
//     DCALC_OBJECT_CONTEXT_TRACKER tracker(new DCALC_TOOL_OBJECT_DUMMY_OBJECT);  // root "&0"
//     tracker.add(object);               // registered as "&1" and current
//     tracker.get_object("&1");          // the object; null for an unknown id
//     tracker.delete_object("&1");       // off the stack and out of the registry
//
// The tracker shares ownership of its objects with the collections that hold
// them (dcalc_tool_object.h): an object it deletes lives on while a
// collection still holds it, and an object a collection gave out stays alive
// while the tracker holds it. A deleted object leaves the stack entirely, so
// `current` never answers a deleted object; it answers null for an empty stack.
//
// The root is never deleted, and neither is an object a command under way
// runs on (or that the run of such a command stands on): the command context
// marks each call's objects while the call runs (`IN_USE`), and
// `deletion_refusal` names why such an object stays. The innermost call
// (the delete command itself) may delete its own objects: the context keeps
// them alive until that call has returned.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"

class DCALC_OBJECT_CONTEXT_TRACKER {
  public:
    // Registers the root object (taking a share of its ownership) and pushes it.
    explicit DCALC_OBJECT_CONTEXT_TRACKER(DCALC_TOOL_OBJECT* root);
    ~DCALC_OBJECT_CONTEXT_TRACKER();
    DCALC_OBJECT_CONTEXT_TRACKER(const DCALC_OBJECT_CONTEXT_TRACKER&) = delete;
    DCALC_OBJECT_CONTEXT_TRACKER& operator=(const DCALC_OBJECT_CONTEXT_TRACKER&) = delete;

    // Gives the object a unique id, registers it and makes it current; false
    // for null, and for the current object that is registered already.
    bool add(DCALC_TOOL_OBJECT* obj);
    // Registers the object under its present id and pushes it unless it is on top.
    bool init_object(DCALC_TOOL_OBJECT* obj);
    // False for a new id that is empty, lacks the "&", holds "-" or is taken,
    // and for an old id that is not registered.
    bool rename_object(const std::string& old_id, const std::string& new_id);
    bool delete_object(const std::string& id);
    // Why `delete_object(id)` would leave a registered object (the root, or
    // an object of a call under way other than the innermost), or "" when
    // it may go. An id that is not registered gives "".
    std::string deletion_refusal(const std::string& id) const;
    // Whether `obj` is registered (compared by address: `obj` may be gone).
    bool holds(const DCALC_TOOL_OBJECT* obj) const;

    // Marks the objects of one call (its target and the object its run
    // stands on, either may be null) as in use while it lives.
    class IN_USE {
      public:
        IN_USE(DCALC_OBJECT_CONTEXT_TRACKER& tracker, const DCALC_TOOL_OBJECT* target,
               const DCALC_TOOL_OBJECT* run_object, const std::string& command);
        ~IN_USE();
        IN_USE(const IN_USE&) = delete;
        IN_USE& operator=(const IN_USE&) = delete;

      private:
        DCALC_OBJECT_CONTEXT_TRACKER& m_tracker;
    };
    DCALC_TOOL_OBJECT* get_object(const std::string& id) const;
    void get_objects(std::vector<DCALC_TOOL_OBJECT*>& objects) const;
    void get_objects(std::vector<std::string>& ids) const;
    // What a call naming the unregistered `id` says: "Object <id> does not
    // exist in memory. Valid object ids:\n " and the ids, one per line.
    std::string unknown_object(const std::string& id) const;

    // The top of the stack; null when the stack is empty.
    DCALC_TOOL_OBJECT* current() const;
    DCALC_TOOL_OBJECT* parent();
    DCALC_TOOL_OBJECT* reset();
    void print_stack() const;

    const std::vector<DCALC_TOOL_OBJECT*>& get_stack() const { return m_stack; }

  private:
    struct CALL_IN_USE {
        const DCALC_TOOL_OBJECT* target;
        const DCALC_TOOL_OBJECT* run_object;
        std::string command;
    };

    std::vector<DCALC_TOOL_OBJECT*> m_stack;
    const DCALC_TOOL_OBJECT* m_root = nullptr;
    std::vector<CALL_IN_USE> m_calls_in_use;
    KTL_HASH_LITE<std::string, std::shared_ptr<DCALC_TOOL_OBJECT>> m_objects;
    std::int32_t m_next_id = 0;
};

// A shared owner of the object: its existing owners' share, or the first one.
std::shared_ptr<DCALC_TOOL_OBJECT> dcalc_tool_share_object(DCALC_TOOL_OBJECT* obj);
