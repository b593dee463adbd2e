// The memory atom of the synthetic device family (see fam_ram_atom.h).
#include "suite/fam/fam_ram_atom.h"

#include <cstdio>
#include <memory>
#include <typeinfo>

#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"
#include "platform/pdb/pdb_stl.h"

namespace {

// The file's bytes; false when it cannot be read. A file that is not a
// regular file or holds a line longer than 1 MiB is refused with an error
// naming the file (and the line).
bool fam_read_file(std::string const& path, std::string& bytes) {
    FIO_TEXT_FILE file(path);
    // Collected in a local string so that the caller's bytes stay untouched when reading fails
    // part way; take_offer relies on this to keep the old contents.
    std::string read;
    std::string_view line;
    while (file.read_line(line)) {
        read.append(line);
        // A newline is added only where the file had one: a file "a\nb" gives "a\nb", not
        // "a\nb\n".
        if (file.line_ended()) read += '\n';
    }
    // The loop ends both at the end of the file and on a failure, so only this test tells them
    // apart.
    if (!file.ok()) {
        auto* msg = new MSG_E;
        // An open file is named by its position, one that never opened by its path alone.
        msg->set_text("Can't read Memory Initialization File " + (file.is_open() ? file.where() : file.path()) + ": " +
                      file.reason() + "/EFAM_MIF_READ");
        msg_post(msg, nullptr);
        return false;
    }
    bytes = std::move(read);
    return true;
}

}  // namespace

const PDB_CLASS_THUNK<FAM_RAM_ATOM> FAM_RAM_ATOM::s_thunk(&CDB_ATOM_NODE::s_thunk, 0xFA3A0001u, false, true,
                                                          typeid(FAM_RAM_ATOM), sizeof(FAM_RAM_ATOM), "FAM",
                                                          "suite/fam/fam_ram_atom", __LINE__);

FAM_RAM_ATOM::FAM_RAM_ATOM() = default;

// The atom starts with no ordered slots. The file is only named here, not read, so the contents
// stay empty until an offer is taken.
FAM_RAM_ATOM::FAM_RAM_ATOM(bool is_lutram, std::string mif_file)
    : CDB_ATOM_NODE(0, 0), m_is_lutram(is_lutram), m_mif_file(std::move(mif_file)) {}

void FAM_RAM_ATOM::serialize(PDB_SEGMENT& segment) { *this << segment.as<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>>(); }
const PDB_VIRTUAL_THUNK_INFO* FAM_RAM_ATOM::pdb_thunk_info() const { return &s_thunk; }
const void* FAM_RAM_ATOM::pdb_this_ptr() const { return this; }

// The transfer order is the stored layout: base part, LUT RAM flag, file name, contents. As the
// contents are stored, an atom read back has them without its file.
void FAM_RAM_ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_ATOM_NODE", __LINE__);
    CDB_ATOM_NODE::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_is_lutram);
    PDB_XFR_MEMBER(segment, m_mif_file);
    PDB_XFR_MEMBER(segment, m_init_contents);
    segment.end_object();
}

void FAM_RAM_ATOM::clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) {
    auto* clone = new FAM_RAM_ATOM(m_is_lutram, m_mif_file);
    // Copied so that the clone holds the same bytes without a new offer or file read.
    clone->m_init_contents = m_init_contents;
    *result = clone;
}

bool FAM_RAM_ATOM::is_active_high(DB_INPUT_PORT_TYPE) const { return true; }
bool FAM_RAM_ATOM::has_tie_off_vcc(DB_INPUT_PORT_TYPE) const { return true; }
bool FAM_RAM_ATOM::has_tie_off_gnd(DB_INPUT_PORT_TYPE) const { return true; }
bool FAM_RAM_ATOM::has_programmable_invert(DB_INPUT_PORT_TYPE) const { return false; }
bool FAM_RAM_ATOM::floats_high(DB_INPUT_PORT_TYPE) const { return false; }
bool FAM_RAM_ATOM::float_has_programmable_invert(DB_INPUT_PORT_TYPE) const { return false; }
bool FAM_RAM_ATOM::is_observable(DB_OUTPUT_PORT_TYPE) const { return false; }
// A LUT RAM reports this type too; is_ram and is_lutram tell the two apart.
CDB_ATOM_TYPE FAM_RAM_ATOM::get_atom_type() const { return CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM; }
CDB_ATOM_BASIC_TYPE FAM_RAM_ATOM::get_basic_type() const { return CDB_ATOM_BASIC_RAM_ENUM; }
CDB_ATOM_OTERM* FAM_RAM_ATOM::get_preferred_oterm() { return get_single_oterm(true); }
void FAM_RAM_ATOM::accept_visitor(CDB_ATOM_VISITOR* visitor) { visitor->default_visit(this); }

const CDB_ATOM_NODE::ATOM_BITS& FAM_RAM_ATOM::get_legal_bits() const {
    static const ATOM_BITS s_bits;  // a RAM carries no atom bits
    return s_bits;
}

std::string FAM_RAM_ATOM::get_mif_file_fullpath(FIO_PATH const& project_dir) const {
    // The empty result is a signal: take_offer treats it as naming no file.
    if (m_mif_file.empty()) return std::string();
    return FIO_PATH(project_dir.text(), m_mif_file).fullpath();
}

bool FAM_RAM_ATOM::on_reconfig(CDB_RECONFIG_INFO* info) {
    // A request of another kind is left as it is, so its usage is not recorded.
    if (info == nullptr || info->get_kind() != CDB_RECONFIG_INFO::MIF_UPDATE) return false;
    if (m_mif_file.empty()) {
        info->set_mif_file_usage(CDB_RECONFIG_INFO::MIF_NOT_USED);
        return false;
    }
    // Both paths are normalised the same way, because take_offer compares them as plain text. With
    // project directory "/p", the name "rom.mif" becomes "/p/rom.mif" and matches an offer of that
    // path.
    return take_offer(info, get_mif_file_fullpath(info->get_project_dir()),
                      FIO_PATH(info->get_mif_file_path()).fullpath());
}

// The request must not be null and must be a memory-initialisation update, since neither is
// checked here; own_fullpath must be resolved against this request's project directory.
bool FAM_RAM_ATOM::take_offer(CDB_RECONFIG_INFO* info, std::string const& own_fullpath,
                              std::string const& offered_fullpath) {
    // The empty test comes first so that an atom without a file never matches an empty offered
    // path.
    if (own_fullpath.empty() || own_fullpath != offered_fullpath) {
        info->set_mif_file_usage(CDB_RECONFIG_INFO::MIF_NOT_USED);
        return false;
    }
    // Recorded before reading, so a failed read still reports MIF_USED along with the false
    // result, which lets the caller tell it from a file that is not used.
    info->set_mif_file_usage(CDB_RECONFIG_INFO::MIF_USED);
    return fam_read_file(info->get_mif_file_path(), m_init_contents);
}

FAM_RAM_ATOM* fam_ram_atom_answering_by_path(CDB_ATOM_NODE* atom) {
    // typeid compares the exact dynamic type, where dynamic_cast would also accept derived
    // classes, which may override on_reconfig. The null test must come first because typeid of a
    // dereferenced null pointer throws.
    if (atom == nullptr || typeid(*atom) != typeid(FAM_RAM_ATOM)) return nullptr;
    return static_cast<FAM_RAM_ATOM*>(atom);
}
