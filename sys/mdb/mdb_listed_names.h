// MDB_LISTED_NAMES: the file names a list holds, compared ignoring case, with
// how often each is listed.
//
// Two names are the same when their case foldings are equal. The set keeps
// each name as given (sharing its text, so a name the list also shows costs
// no copy) in one open-addressed table: an insert or a lookup is one probe
// run, and clearing or dropping the set frees one block, not a node per name.
//
//     MDB_LISTED_NAMES listed;
//     if (listed.insert_new(name)) append_row(name);   // first time only
//     listed.add(name);                                // counted again
//     listed.remove_one(name);                         // one listing less
//
// Not thread-safe; used on the GUI thread.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class MDB_LISTED_NAMES {
  public:
    // Whether a name equal to `name` ignoring case is listed.
    bool contains(QString const& name) const;
    // Lists `name` once when no equal name is listed; true when it did.
    bool insert_new(QString const& name);
    // Lists `name` once more (a first time when none is listed).
    void add(QString const& name);
    // Takes one listing of `name` away; the last one takes the name out.
    void remove_one(QString const& name);
    void clear();
    // Room for `count` names in all without growing.
    void reserve(std::size_t count);
    std::size_t size() const { return m_size; }

  private:
    struct ENTRY {
        QString name;
        std::uint32_t hash = 0;
        int count = 0;  // 0: the slot is free
    };
    // The slot of `name`'s key, or the free slot where it would go.
    std::size_t find(QString const& name, std::uint32_t hash) const;
    void grow(std::size_t slot_count);

    std::vector<ENTRY> m_entries;  // a power of two slot_count, at most half used
    std::size_t m_size = 0;
};

// The hash of `name`'s case folding.
std::uint32_t mdb_listed_hash(QString const& name);
// Whether the case foldings of `a` and `b` are equal.
bool mdb_listed_same(QString const& a, QString const& b);
