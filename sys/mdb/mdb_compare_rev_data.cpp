// The revision comparison's summary reader, tree model and CSV writer.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_compare_rev_data"

#include "sys/mdb/mdb_compare_rev_data.h"

#include "platform/acf/acf_assignment.h"
#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/fio/fio_path.h"
#include "platform/msg/msg_table.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_own_roles_item.h"

#include <QtCore/QSaveFile>
#include <QtCore/QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

// Gathers per-revision summary files and settings assignments into one tree, with a column for
// each revision, and writes that tree out as comma-separated text. The project loaders add a
// revision's header column first and then load its data, because the value setters they use aim at
// the last column. Rows are looked up through a title index kept beside the tree, so a key that
// several revisions share lands in one row. The index stores row numbers as well as items, so a
// row appended or removed behind the model's back would send values to the wrong place. The export
// step walks the finished tree and replaces the target file only when the whole text has been
// written.
const char* const REV_MAP_SUMMARY_EXT = "syn.summary";
const char* const REV_MERGE_SUMMARY_EXT = "merge.summary";
const char* const REV_FITTER_SUMMARY_EXT = "fit.summary";
const char* const REV_TIMING_SUMMARY_EXT = "tan.summary";
const char* const REV_STA_TIMING_SUMMARY_EXT = "sta.summary";
const char* const REV_MAP_ROW_TITLE = "Analysis & Synthesis";
const char* const REV_MERGE_ROW_TITLE = "Partition Merge";
const char* const REV_FITTER_ROW_TITLE = "Fitter";
const char* const REV_TIMING_ROW_TITLE = "Classic Timing Analyzer";
const char* const REV_STA_TIMING_ROW_TITLE = "Timing Analyzer";

namespace {

// The icon of an expanded row, carried by sections, groups and categories.
constexpr int MDB_EXPANDED_ROW_ICON = 468;

// Leaves out Qt::ItemIsEditable, which a new QStandardItem carries by default, so a view offers no
// editor on a row or a cell.
constexpr Qt::ItemFlags ROW_FLAGS = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// A string_view need not end in a zero byte, so the length is passed along. Each byte becomes one
// code unit, which keeps this text equal to what the index finds from the raw bytes.
QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

}  // namespace

MDB_COMPARE_REV_TREE_MODEL::MDB_COMPARE_REV_TREE_MODEL(QObject* parent)
    : AFCQ_TREE_MODEL(parent), m_cell_prototype(std::make_unique<QStandardItem>()) {
    // Rows and cells share the prototype's flags and keep their own text
    // (and a row its icon): a cell costs the item and its text only.
    m_cell_prototype->setFlags(ROW_FLAGS);
}

MDB_COMPARE_REV_TREE_MODEL::~MDB_COMPARE_REV_TREE_MODEL() {
    // The rows are freed column by column, in the order the loaders made
    // them (a revision's cells one after another), rather than row by row
    // as the base model would: each revision's cells lie together, and
    // freeing them together touches memory in order. Each item is taken out
    // of the model as it is freed (the model lets go of one item at a time,
    // in the same pass), deepest rows first. Taking an item out tells the
    // model's listeners that its cell changed; the base model frees its rows
    // without a word before the views learn that the model is gone, and so
    // does this one (the views are told when the base destructor runs).
    QSignalBlocker const quiet(this);
    // A parent stays on the stack through two visits: the first pushes those of its children that
    // have children themselves, the second, reached once they are done, frees its rows. For a
    // section holding a group, the order is group rows, then section rows, then the top level.
    struct PENDING {
        QStandardItem* parent;
        bool expanded;
    };
    // An explicit stack stands in for recursion, starting from the invisible root so that the
    // top-level rows are freed by the same code as the others.
    std::vector<PENDING> pending{{invisibleRootItem(), false}};
    while (!pending.empty()) {
        QStandardItem* const parent = pending.back().parent;
        int const rows = parent->rowCount();
        if (!pending.back().expanded) {
            // Set before the pushes, since after the first push back() is a different entry.
            pending.back().expanded = true;
            // Pushed from the last row to the first, so that the first row is popped and emptied
            // first.
            for (int row = rows - 1; row >= 0; --row)
                if (QStandardItem* const title = parent->child(row, 0); title != nullptr && title->hasChildren())
                    pending.push_back({title, false});
            continue;
        }
        pending.pop_back();
        // takeChild leaves an empty place behind and removes no row or column, so both counts stay
        // valid through the loops. A place without an item gives null, which delete ignores.
        int const columns = parent->columnCount();
        for (int column = 1; column < columns; ++column)
            for (int row = 0; row < rows; ++row) delete parent->takeChild(row, column);
        for (int row = 0; row < rows; ++row) delete parent->takeChild(row, 0);
    }
}

// QStandardItem::parent() answers null for a top-level item, so its result can be passed here as
// it is and still leads to the item that holds the row.
QStandardItem* MDB_COMPARE_REV_TREE_MODEL::parent_or_root(QStandardItem* parent) const {
    return parent != nullptr ? parent : invisibleRootItem();
}

namespace {

// FNV-1a over 16-bit code units: the same for a text and its Latin-1 bytes.
template <typename UNIT>
std::uint64_t mdb_title_hash(UNIT const* units, int size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < size; ++i) {
        // The cast makes byte 0xE9 and code unit 0x00E9 hash alike. It relies on the bytes
        // arriving unsigned: a signed char would be sign-extended to 0xFFE9 and miss the title.
        hash ^= static_cast<std::uint16_t>(units[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

// Needs a table that is not empty and has at least one EMPTY slot: the mask would wrap on size
// zero, and the probe has no other end on a miss. grow() keeps the size a power of two, as the
// mask requires, and try_emplace keeps at most half of the slots used.
template <typename UNIT>
MDB_COMPARE_REV_TREE_MODEL::TITLES::BUCKET* MDB_COMPARE_REV_TREE_MODEL::TITLES::bucket_of(std::uint64_t hash,
                                                                                          UNIT const* units, int size) {
    // The slot holding the title, else the empty slot ending its probe.
    std::size_t const mask = m_slots.size() - 1;
    // Folds high bits of the hash into the low ones that the mask keeps, then steps one slot at a
    // time and wraps round: with 16 slots, slot 15 is followed by slot 0.
    for (std::size_t at = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;; at = (at + 1) & mask) {
        BUCKET& slot = m_slots[at];
        if (slot.entry == EMPTY) return &slot;
        // An erased slot is stepped over and does not end the probe, because a title added while
        // it was occupied may lie further on. Comparing the full hash first avoids reading the
        // text of most other titles.
        if (slot.entry == ERASED || slot.hash != hash) continue;
        ENTRY const& entry = m_entries[slot.entry];
        if (entry.size != size) continue;
        char16_t const* const text = m_text.data() + entry.text;
        bool same = true;
        for (int i = 0; i < size && same; ++i) same = text[i] == static_cast<std::uint16_t>(units[i]);
        if (same) return &slot;
    }
}

template <typename UNIT>
bool MDB_COMPARE_REV_TREE_MODEL::TITLES::entry_is(std::uint32_t at, UNIT const* units, int size) const {
    // The position is only a guess and may lie one past the last entry, as it does right after an
    // insertion.
    if (at >= m_entries.size()) return false;
    ENTRY const& entry = m_entries[at];
    if (!entry.live || entry.size != size) return false;
    char16_t const* const text = m_text.data() + entry.text;
    for (int i = 0; i < size; ++i)
        if (text[i] != static_cast<std::uint16_t>(units[i])) return false;
    return true;
}

// The pointer returned leads into m_entries, so it holds only until the next title is added. A
// miss leaves m_next as it was.
template <typename UNIT>
MDB_COMPARE_REV_TREE_MODEL::CHILD* MDB_COMPARE_REV_TREE_MODEL::TITLES::find_units(UNIT const* units, int size) {
    if (m_slots.empty()) return nullptr;
    // Each revision's summary lists its keys in the order of the last one:
    // the title after the last one found is tried before hashing.
    if (entry_is(m_next, units, size)) return &m_entries[m_next++].child;
    BUCKET* const slot = bucket_of(mdb_title_hash(units, size), units, size);
    if (slot->entry == EMPTY) return nullptr;
    // With titles A, B, C at entries 0, 1, 2, the next revision's A is found by hash and sets
    // m_next to 1; B and C then match entries 1 and 2 directly, without hashing. A key out of
    // order costs one hashed lookup, after which the run resumes from there.
    m_next = slot->entry + 1;
    return &m_entries[slot->entry].child;
}

MDB_COMPARE_REV_TREE_MODEL::CHILD* MDB_COMPARE_REV_TREE_MODEL::TITLES::find(QString const& title) {
    return find_units(reinterpret_cast<char16_t const*>(title.utf16()), title.size());
}

MDB_COMPARE_REV_TREE_MODEL::CHILD* MDB_COMPARE_REV_TREE_MODEL::TITLES::find(QLatin1String title) {
    // Read as unsigned bytes, so that characters above 0x7F keep the values they have as UTF-16
    // code units.
    return find_units(reinterpret_cast<unsigned char const*>(title.data()), title.size());
}

void MDB_COMPARE_REV_TREE_MODEL::TITLES::try_emplace(QString const& title, CHILD child) {
    // Grows before the probe, since bucket_of cannot work on the empty table a new index starts
    // with. With 16 slots the 8th title still fits (8 * 2 = 16), while the 9th makes 18 and
    // triggers growth.
    if ((m_used + 1) * 2 > m_slots.size()) grow();
    auto const* const units = reinterpret_cast<char16_t const*>(title.utf16());
    insert(mdb_title_hash(units, title.size()), units, title.size(), child);
}

void MDB_COMPARE_REV_TREE_MODEL::TITLES::insert(std::uint64_t hash, char16_t const* units, int size, CHILD child) {
    BUCKET* const slot = bucket_of(hash, units, size);
    // A title already present keeps its first entry, which is what makes the index point to the
    // first row of that title.
    if (slot->entry != EMPTY) return;
    ENTRY entry;
    // An offset and not a pointer, because m_text moves its storage as it grows.
    entry.text = m_text.size();
    entry.size = size;
    entry.child = child;
    // The units must not lie in m_text itself, as a vector may not insert a range of its own
    // elements. grow() meets this by reading from the text it has moved out.
    m_text.insert(m_text.end(), units, units + size);
    slot->hash = hash;
    slot->entry = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(entry);
    m_next = slot->entry + 1;
    ++m_used;
}

void MDB_COMPARE_REV_TREE_MODEL::TITLES::erase(QString const& title) {
    if (m_slots.empty()) return;
    auto const* const units = reinterpret_cast<char16_t const*>(title.utf16());
    BUCKET* const slot = bucket_of(mdb_title_hash(units, title.size()), units, title.size());
    if (slot->entry == EMPTY) return;
    // The entry and its text stay unused until the table grows.
    m_entries[slot->entry].live = false;
    // Marked ERASED and not EMPTY, or titles placed further along the same probe could no longer
    // be reached. m_used keeps counting the slot, so erased slots also bring the next growth
    // nearer and the table cannot run out of EMPTY ones.
    slot->entry = ERASED;
}

// Rebuilds the table from the live titles alone, which drops erased slots, dead entries and their
// text. Entry numbers change and pointers to a CHILD become invalid.
void MDB_COMPARE_REV_TREE_MODEL::TITLES::grow() {
    std::vector<ENTRY> const entries = std::move(m_entries);
    std::vector<char16_t> const text = std::move(m_text);
    std::size_t live = 0;
    for (ENTRY const& entry : entries) live += entry.live ? 1 : 0;
    // At least 16 slots and at least four for each title, counting the one about to be added: 8
    // live titles need 36, so the size goes 16, 32, 64.
    std::size_t size = 16;
    while (size < (live + 1) * 4) size *= 2;
    m_slots.assign(size, BUCKET());
    m_entries.clear();
    m_entries.reserve(live * 2);
    m_text.clear();
    m_text.reserve(text.size() * 2);
    m_used = 0;
    // The live titles in the order they were added: the titles of rows made
    // one after another stay side by side.
    for (ENTRY const& entry : entries)
        if (entry.live)
            insert(mdb_title_hash(text.data() + entry.text, entry.size), text.data() + entry.text, entry.size,
                   entry.child);
}

// Expects an owner that is not null; callers pass it through parent_or_root. The remembered
// pointer survives further insertions, since unordered_map does not move its elements, and goes
// stale only when that owner's index is erased. A miss is not remembered, so an index created
// afterwards is found.
MDB_COMPARE_REV_TREE_MODEL::TITLES* MDB_COMPARE_REV_TREE_MODEL::titles_of(QStandardItem* owner) {
    if (owner == m_last_owner) return m_last_titles;
    auto const index = m_child_index.find(owner);
    if (index == m_child_index.end()) return nullptr;
    m_last_owner = owner;
    m_last_titles = &index->second;
    return m_last_titles;
}

QStandardItem* MDB_COMPARE_REV_TREE_MODEL::find_child(QStandardItem* parent, QString const& title, bool& found) {
    QStandardItem* const owner = parent_or_root(parent);
    if (owner->rowCount() == 0) {
        found = false;
        return nullptr;
    }
    TITLES* const titles = titles_of(owner);
    CHILD const* const hit = titles != nullptr ? titles->find(title) : nullptr;
    // Here found keeps the value it came with, which is why the callers set it to false before
    // each call.
    if (hit == nullptr) return nullptr;
    found = true;
    return hit->item;
}

// Creates the row, appends it and enters it in the owner's index in one go. A later row with a
// title already known is appended too, but lookups keep leading to the earlier one.
MDB_COMPARE_REV_TREE_MODEL::CHILD MDB_COMPARE_REV_TREE_MODEL::append_row(QStandardItem* owner, QString const& title,
                                                                         bool with_icon) {
    QStandardItem* const item = new MDB_OWN_ROLES_ITEM_OF<2>(*m_cell_prototype, {Qt::DisplayRole, Qt::DecorationRole});
    item->setText(title);
    if (with_icon) item->setIcon(afcq_get_icon(MDB_EXPANDED_ROW_ICON));
    // Done while the item has no rows, when widening it moves nothing. The icon also marks the
    // rows that are going to have children; plain key rows have none and need no columns of their
    // own.
    if (with_icon && m_reserved_columns > 1) item->setColumnCount(m_reserved_columns);
    // The row number is taken before appending: an owner with 3 rows gives the new one row 3.
    CHILD const child{item, owner->rowCount()};
    owner->appendRow(item);
    // The first row with a title stays the one found.
    TITLES* titles = titles_of(owner);
    if (titles == nullptr) titles = &m_child_index[owner];
    titles->try_emplace(title, child);
    return child;
}

QStandardItem* MDB_COMPARE_REV_TREE_MODEL::append_child(QStandardItem* parent, QString const& title, bool with_icon) {
    return append_row(parent_or_root(parent), title, with_icon).item;
}

int MDB_COMPARE_REV_TREE_MODEL::find_or_append_row(QStandardItem* parent, std::string_view latin1_title) {
    QStandardItem* const owner = parent_or_root(parent);
    QLatin1String const title(latin1_title.data(), static_cast<int>(latin1_title.size()));
    if (TITLES* const titles = titles_of(owner))
        if (CHILD const* const hit = titles->find(title)) return hit->row;
    // The QString is made only here, when the title is new.
    return append_row(owner, QString(title), false).row;
}

// The item comparison matters for repeated titles. If rows 1 and 4 are both called X, the index
// knows row 1 only, and for the item in row 4 the answer has to come from the item itself.
int MDB_COMPARE_REV_TREE_MODEL::row_of(QStandardItem* item) {
    if (TITLES* const titles = titles_of(parent_or_root(item->parent())))
        if (CHILD const* const hit = titles->find(item->text()); hit != nullptr && hit->item == item) return hit->row;
    return item->row();
}

QStandardItem* MDB_COMPARE_REV_TREE_MODEL::find_or_append_section(QString const& title) {
    // Qt::MatchFixedString compares the whole text ignoring case, and without the recursive flag
    // only the top level is searched. The title index cannot serve here, since it matches exact
    // text.
    QList<QStandardItem*> const hits = findItems(title, Qt::MatchFixedString, 0);
    if (!hits.isEmpty()) return hits.front();
    return append_child(nullptr, title, true);
}

// An item already in that place is deleted and replaced, so when a key occurs twice for one
// revision and shares a row, the later value stays. setChild also adds columns to the parent when
// it has too few.
void MDB_COMPARE_REV_TREE_MODEL::set_value(QStandardItem* parent, int row, int column, QString const& value) {
    QStandardItem* const cell = new MDB_OWN_ROLES_ITEM_OF<1>(*m_cell_prototype, {Qt::DisplayRole});
    cell->setText(value);
    parent_or_root(parent)->setChild(row, column, cell);
}

// The revision's header must already be in place, otherwise the value goes into the column of the
// revision before it.
void MDB_COMPARE_REV_TREE_MODEL::set_last_column_value(QStandardItem* row, QString const& value) {
    set_value(row->parent(), row_of(row), columnCount() - 1, value);
}

void MDB_COMPARE_REV_TREE_MODEL::remove_row_if_no_child(QStandardItem* item) {
    if (item == nullptr || item->hasChildren()) return;
    QStandardItem* const owner = parent_or_root(item->parent());
    // Title and row are read now, because removeRow deletes the item.
    QString const title = item->text();
    int const removed = row_of(item);
    // A childless item may still have an index from children it had earlier. It must go along with
    // the item, as a new item could be created at the same address and inherit it.
    m_child_index.erase(item);
    // Forgetting the owner is enough: titles_of uses the remembered titles only when the owner
    // matches.
    if (m_last_owner == item) m_last_owner = nullptr;
    owner->removeRow(removed);  // deletes item
    // The index still holds the old numbers. With row 2 of 5 removed, the entries for rows 3 and 4
    // have to become 2 and 3, or later values would be written one row too low.
    TITLES* const titles = titles_of(owner);
    if (titles == nullptr) return;
    // The rows below move up by one.
    for (int row = removed; row < owner->rowCount(); ++row)
        if (QStandardItem* const child = owner->child(row, 0); child != nullptr)
            if (CHILD* const hit = titles->find(child->text()); hit != nullptr && hit->item == child) hit->row = row;
    CHILD const* const hit = titles->find(title);
    // The item is gone by now, so its address is only compared and not followed. If the index
    // names another item, the removed row was a later duplicate and the entry is already right.
    if (hit == nullptr || hit->item != item) return;
    // The removed row was the first of its title: a later one takes its place.
    titles->erase(title);
    // Searched from the top so that the first remaining row of the title is taken. The old entry
    // had to be erased beforehand, since try_emplace leaves a title that is present unchanged.
    for (int row = 0; row < owner->rowCount(); ++row) {
        QStandardItem* const child = owner->child(row, 0);
        if (child != nullptr && child->text() == title) {
            titles->try_emplace(title, CHILD{child, row});
            break;
        }
    }
}

namespace {

// Reads the summary file at `path` into `model` once `begin` has run (a file
// refused before reading creates nothing); false, with "<path>: <reason>" in
// `why`, for such a file.
bool mdb_load_summary(std::string const& path, std::string* why, std::function<void()> const& begin,
                      std::function<void(std::string_view key, std::string_view value)> const& on_line) {
    std::string reason;
    if (mdb_read_summary_file(path, on_line, &reason, begin)) return true;
    if (why != nullptr) *why = path + ": " + reason;
    return false;
}

}  // namespace

bool mdb_load_keyed_summary(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& path, QString const& section_title,
                            std::string* why) {
    // Filled in by the begin callback, so a refused file leaves it null and the tree untouched.
    QStandardItem* section = nullptr;
    // Fixed once for the whole file, since loading adds rows but no header columns.
    int const column = model->columnCount() - 1;
    bool const read = mdb_load_summary(
        path, why, [&] { section = model->find_or_append_section(section_title); },
        [&](std::string_view key, std::string_view value) {
            // The row is found or appended before the cell is set, so a key known from an earlier
            // revision gets its value beside the older ones, and a new key gets a row whose
            // earlier columns stay without an item.
            model->set_value(section, model->find_or_append_row(section, key), column, latin1(value));
        });
    // Takes away a section that this file created but put nothing into. One that holds rows from
    // earlier revisions has children and stays.
    if (read) model->remove_row_if_no_child(section);
    return read;
}

bool mdb_load_timing_summary(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& path, std::string* why) {
    QStandardItem* section = nullptr;
    QStandardItem* group = nullptr;
    bool const read = mdb_load_summary(
        path, why, [&] { section = model->find_or_append_section(REV_TIMING_ROW_TITLE); },
        [&](std::string_view key, std::string_view value) {
            // Only the first four characters count, so any key that begins with Type starts a new
            // group, even when a group with the same title is there already.
            if (key.substr(0, 4) == "Type") {
                group = model->append_child(section, latin1(value), true);
                return;
            }
            // A key line before the first group line has no group to go to.
            if (group == nullptr) return;
            model->append_child(group, latin1(key), false);
            // The value goes to the row just appended, the group's last. Looking it up by title
            // would lead to the first row of that name if the key occurs twice in the group.
            model->set_value(group, group->rowCount() - 1, model->columnCount() - 1, latin1(value));
        });
    if (!read) return false;
    // The group goes before the section, because removing it may be what leaves the section
    // without children. A file without a group line leaves group null, which the call ignores.
    model->remove_row_if_no_child(group);
    model->remove_row_if_no_child(section);
    return true;
}

bool mdb_load_sta_timing_summary(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& path, std::string* why) {
    QStandardItem* section = nullptr;
    QStandardItem* group = nullptr;
    bool const read = mdb_load_summary(
        path, why, [&] { section = model->find_or_append_section(REV_STA_TIMING_ROW_TITLE); },
        [&](std::string_view key, std::string_view value) {
            // Compared whole, including the trailing blank, unlike the prefix test of the classic
            // loader: any other key counts as a data line of the current group.
            if (key == "Type ") {
                QString const title = latin1(value);
                // Has to start as false, since find_child does not reset it when the section has
                // children but none with this title.
                bool found = false;
                group = model->find_child(section, title, found);
                if (!found) group = model->append_child(section, title, true);
                return;
            }
            if (group == nullptr) return;
            // Groups are shared between revisions, so the key is looked up first and the value
            // joins the row an earlier revision made.
            model->set_value(group, model->find_or_append_row(group, key), model->columnCount() - 1, latin1(value));
        });
    if (read) model->remove_row_if_no_child(section);
    return read;
}

QString mdb_csv_field(QString const& text) {
    bool const needs_quotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                              text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needs_quotes) return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so that the outer pair stays
    // single: the text 5" pin, top becomes "5"" pin, top".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void mdb_write_csv(MDB_COMPARE_REV_TREE_MODEL* model, QTextStream& out) {
    out.flush();
    int const columns = model->columnCount();
    for (int column = 0; column < columns; ++column) {
        QStandardItem const* const header = model->horizontalHeaderItem(column);
        // A comma follows each header, the last one too. An untitled first column and one revision
        // rev_a give the line ,rev_a, and the data rows end in a comma the same way.
        out << mdb_csv_field(header != nullptr ? header->text() : QString()) << ',';
    }
    out << Qt::endl;
    // An empty model gives an invalid index at once, so only the header line is written.
    for (QModelIndex index = model->index(0, 0); index.isValid(); index = model->get_next(index)) {
        QStandardItem* const item = model->itemFromIndex(index);
        if (item->hasChildren() || model->get_level(index) == -1) {
            out << mdb_csv_field(item->text()) << Qt::endl;
            continue;
        }
        // The cells of a row are siblings under the same parent, not children of the title item,
        // so they are read through the owner by row and column.
        QStandardItem* const owner = item->parent() != nullptr ? item->parent() : model->invisibleRootItem();
        for (int column = 0; column < columns; ++column) {
            QStandardItem const* const cell = owner->child(index.row(), column);
            // A cell without an item is an empty field, keeping the columns aligned.
            if (cell != nullptr) out << mdb_csv_field(cell->text());
            out << ',';
        }
        out << Qt::endl;
    }
}

bool mdb_export_compare_csv(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& chosen, std::string* why) {
    FIO_PATH path(chosen);
    if (!path.has_extension()) path.extension(fio_get_default_extension_type(FIO_FILE_TYPE_CSV), "");
    std::string const full = path.fullpath();
    // Shared by the failing steps: copies the message text for the caller, posts the message and
    // returns false, so that each step can return its result directly.
    auto const refuse = [&](std::string const& reason) {
        MSG_POST* const message = MSG_MDB::O::CANT_CREATE_OR_OVERWRITE_FILE(full + ": " + reason);
        if (why != nullptr) *why = message->get_user_text();
        msg_post(message, nullptr);
        return false;
    };
    // Opening a FIFO for writing waits for a reader, and a device or a
    // folder is not a file to replace: only a regular file (or none) is.
    std::error_code error;
    // The overload with an error code does not throw. A missing file, or a path whose state cannot
    // be read, passes this check and is left to open(), which supplies the reason. Links are
    // followed, so a link to a folder is refused like the folder.
    std::filesystem::file_status const status = std::filesystem::status(full, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return refuse(std::filesystem::is_directory(status) ? "it is a directory, not a regular file"
                                                            : "it is not a regular file");
    QSaveFile file(QString::fromLocal8Bit(full.c_str()));
    if (!file.open(QIODevice::WriteOnly)) return refuse(file.errorString().toLocal8Bit().toStdString());
    // Declared outside the block because the stream has to be gone before the file is judged,
    // while its status can be read only as long as it exists.
    bool written = false;
    {
        QTextStream out(&file);
        mdb_write_csv(model, out);
        out.flush();
        written = out.status() == QTextStream::Ok;
    }
    // The stream and the file keep separate error states, and a failure in either one counts.
    written = written && file.error() == QFileDevice::NoError;
    if (!written) {
        // The reason is taken before cancelWriting, which gives up the new file and leaves the
        // existing one in place.
        std::string const reason = file.errorString().toLocal8Bit().toStdString();
        file.cancelWriting();
        return refuse(reason);
    }
    // The target is replaced only at this point, and that can fail too, so the success message has
    // to wait for it.
    if (!file.commit()) return refuse(file.errorString().toLocal8Bit().toStdString());
    msg_post(MSG_MDB::O::COMPARE_REVISION_EXPORT(full), nullptr);
    return true;
}

// For a project file in /p and the revision rev_a, this gives /p/rev_a with the settings
// extension; only the base name and the extension change.
std::string mdb_revision_settings_path(std::string const& revision) {
    FIO_PATH path(ACF_MANAGER::get_acf_manager()->get_project_full_path());
    path.base(revision);
    path.extension(FIO_EXTENSION_TYPE_KSF);
    return path.fullpath();
}

namespace {

// The project output directory of a revision's settings file (variable 148),
// else the settings file's own directory.
std::string mdb_revision_output_dir(ACF_REVISION_MANAGER* acf, std::string const& settings) {
    std::vector<ACF_VARIABLE_TYPE_ENUM> const only{ACF_VARIABLE_TYPE_ENUM(148)};
    // The filter names a single variable, so the first assignment read is the one used.
    std::vector<std::unique_ptr<ACF_ASSIGNMENT>> read;
    // A revision without a settings file has no output directory of its own;
    // reading the missing file would only post a read error.
    if (FIO_FILE_SYSTEM::exists(FIO_PATH(settings)) && acf->read_assignment_setting_file(settings, &only, read, true) &&
        !read.empty() && read.front() != nullptr)
        return read.front()->get_value(false);
    return FIO_PATH(settings).full_directory();
}

}  // namespace

void mdb_load_project_summary(MDB_COMPARE_REV_TREE_MODEL* results) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    if (!acf->write_lock(true)) return;
    struct KIND {
        const char* ext;
        int loader;  // 0 keyed, 1 classic timing, 2 timing
        const char* title;
    };
    // The order here is also the order in which a revision's files are loaded, and so the order in
    // which new sections appear in the tree.
    KIND const kinds[] = {{REV_MAP_SUMMARY_EXT, 0, REV_MAP_ROW_TITLE},
                          {REV_MERGE_SUMMARY_EXT, 0, REV_MERGE_ROW_TITLE},
                          {REV_FITTER_SUMMARY_EXT, 0, REV_FITTER_ROW_TITLE},
                          {REV_TIMING_SUMMARY_EXT, 1, REV_TIMING_ROW_TITLE},
                          {REV_STA_TIMING_SUMMARY_EXT, 2, REV_STA_TIMING_ROW_TITLE}};
    bool lacking = false;
    // The summary files of each revision first, so that the tree's sections
    // get all their columns at once.
    using FILES = std::vector<std::pair<KIND const*, std::string>>;
    // The pointers lead into the kinds array, which outlives this list.
    std::vector<std::pair<std::string, FILES>> revisions;
    for (std::string const& revision : acf->get_list_of_revisions_for_project()) {
        std::string const settings = mdb_revision_settings_path(revision);
        // Directory and revision give the base path, to which each kind adds its extension, as in
        // rev_a.fit.summary.
        FIO_PATH const directory(mdb_revision_output_dir(acf, settings), revision);
        FILES present;
        for (KIND const& kind : kinds) {
            FIO_PATH file = directory;
            file.extension(kind.ext, "");
            if (FIO_FILE_SYSTEM::exists(file)) present.emplace_back(&kind, file.fullpath());
        }
        // Such a revision gets no column at all; it only causes the message at the end.
        if (present.empty()) {
            lacking = true;
            continue;
        }
        revisions.emplace_back(revision, std::move(present));
    }
    // Counts the title column even when the model has none yet: an empty model and 3 revisions
    // reserve 4. It has to come before loading, since only rows appended afterwards get the
    // reserved width.
    results->reserve_columns(std::max(results->columnCount(), 1) + int(revisions.size()));
    for (auto const& [revision, present] : revisions) {
        // The title column comes first, so that the first revision lands in column 1 and not among
        // the row titles.
        if (results->columnCount() == 0) results->setHorizontalHeaderItem(0, new QStandardItem());
        // Makes this revision's column the last one, which is where the loaders below write.
        results->setHorizontalHeaderItem(results->columnCount(), new QStandardItem(QString::fromStdString(revision)));
        for (auto const& [kind, path] : present) {
            if (kind->loader == 0)
                mdb_load_keyed_summary(results, path, kind->title);
            else if (kind->loader == 1)
                mdb_load_timing_summary(results, path);
            else
                mdb_load_sta_timing_summary(results, path);
        }
    }
    // Reached on every path once the lock is held, and ahead of the message, which is posted with
    // the lock released.
    acf->write_unlock(true);
    if (lacking) msg_post(MSG_MDB::O::PROMPT_ON_NO_COMPILED_RESULT(), nullptr);
}

void mdb_load_project_assignments(MDB_COMPARE_REV_TREE_MODEL* assignments) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    std::vector<std::pair<std::string, std::string>> revisions;  // name, settings file
    for (std::string const& revision : acf->get_list_of_revisions_for_project()) {
        std::string const settings = mdb_revision_settings_path(revision);
        if (FIO_FILE_SYSTEM::exists(FIO_PATH(settings))) revisions.emplace_back(revision, settings);
    }
    // Revisions without a settings file were left out above, so the reserved width matches the
    // columns that are added.
    assignments->reserve_columns(std::max(assignments->columnCount(), 1) + int(revisions.size()));
    for (auto const& [revision, settings] : revisions) {
        if (assignments->columnCount() == 0) assignments->setHorizontalHeaderItem(0, new QStandardItem());
        assignments->setHorizontalHeaderItem(assignments->columnCount(),
                                             new QStandardItem(QString::fromStdString(revision)));
        // Unlike the summary loader, this takes the lock for each revision separately. The header
        // is already in place, so a refused lock leaves that revision with an empty column and the
        // others still load.
        if (!acf->write_lock(true)) continue;
        std::vector<std::unique_ptr<ACF_ASSIGNMENT>> read;
        if (acf->read_assignment_setting_file(settings, nullptr, read, true)) {
            for (std::unique_ptr<ACF_ASSIGNMENT> const& assignment : read) {
                ACF_FILE_CATEGORY_ENUM const category = assignment->get_file_category();
                if (category == ACF_FILE_CATEGORY_DEVICE || category == ACF_FILE_CATEGORY_NOT_SELECTED ||
                    !assignment->is_global())
                    continue;
                // Rows for categories are made on first use, so a category in which no revision
                // has a global assignment does not appear.
                QStandardItem* const row_of_category = assignments->find_or_append_section(
                    QString::fromStdString(acf->get_file_category_info(category, 0)));
                QString const name = QString::fromStdString(assignment->get_variable_string());
                bool found = false;
                QStandardItem* row = assignments->find_child(row_of_category, name, found);
                if (!found) row = assignments->append_child(row_of_category, name, false);
                // A variable assigned more than once in the same file shares one row and one cell,
                // so the last assignment read is the one shown.
                assignments->set_last_column_value(row, QString::fromStdString(assignment->get_value(false)));
            }
        }
        // Runs whether or not the file could be read. The continue for skipped assignments belongs
        // to the inner loop and does not bypass it.
        acf->write_unlock(true);
    }
}
