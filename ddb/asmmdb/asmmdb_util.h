// The device model's root, its debug streams and the printers of its types.
//
// ASMMDB is the one process-wide root (asmmdb_get_iasmmdb): it holds the
// constant name-space sets that the physical-block kinds hand out by address
// and three line-buffered debug streams. Text written to a stream reaches the
// message service's debug output one line at a time, under the module tag
// "ASMMDB", at the stream's level (0, 2 or 4); a partial line waits for its
// newline and is dropped when the stream goes.
//
//     asmmdb_get_iasmmdb()->get_debug_max() << "Tag::" << name << "\n";
//
// The printers show the model's value types in fixed texts (see each below).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <ostream>
#include <streambuf>
#include <string>

#include "ddb/asmmdb/asmmdb_fwd.h"
#include "platform/msg/msg_debug.h"
#include "platform/thr/thr.h"

class IASMMDB {
  public:
    // The configuration name spaces: each one addressable configuration memory or register space.
    enum NSPACE_TYPE : std::uint32_t {
        OPTION = 0,
        SHADOW_OPTION = 1,
        CRAM = 2,
        CFF = 3,
        ERAM = 4,
        MCU = 5,
        BEADBUS = 6,
        HIPI = 7,
        IOCSR = 8,
        PLMM = 9,
        MMR = 10,
        PLMM2 = 11,
        BEADBUS2 = 12,
        BEADBUS3 = 13,
    };
    // The value of one configuration bit in a custom attribute-to-bit mapping.
    enum BIT_VALUE : std::uint32_t { BIT_X = 0, BIT_ANGLE_0 = 1, BIT_ANGLE_1 = 2, BIT_0 = 3, BIT_1 = 4 };

    virtual ~IASMMDB() = default;
    virtual std::ostream& get_debug_min() = 0;
    virtual std::ostream& get_debug_med() = 0;
    virtual std::ostream& get_debug_max() = 0;
    virtual std::ostream& get_vdebug() = 0;
};

using ASMMDB_TYPE_NSPACE = IASMMDB::NSPACE_TYPE;

// Whether name space `nspace` is a member of `set`.
inline bool asmmdb_nspace_set_has(ASMMDB_NSPACE_SET set, std::uint32_t nspace) {
    return (set & (1u << (nspace % 32))) != 0;
}

// A data position: the name space in bits 0 to 4, the offset in bits 5 to 36.
struct ASMMDB_TYPE_DPOS {
    std::uint64_t m_value = 0;

    static ASMMDB_TYPE_DPOS make(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset) {
        return ASMMDB_TYPE_DPOS{(std::uint64_t(offset) << 5) | (std::uint64_t(nspace) & 31u)};
    }
    IASMMDB::NSPACE_TYPE get_nspace() const { return IASMMDB::NSPACE_TYPE(m_value & 31u); }
    std::uint32_t get_offset() const { return std::uint32_t(m_value >> 5); }
};

// A bit position of one (size 1) or two (size 2) coordinates.
struct ASMMDB_TYPE_BPOS {
    std::uint32_t m_size = 0;
    std::int32_t m_a = 0;
    std::int32_t m_b = 0;
};

// The line buffer behind one debug stream: no put area, so every character
// reaches overflow, which completes a line at each newline.
class ASMMDB_VDEBUG_BUF final : public std::streambuf {
  public:
    explicit ASMMDB_VDEBUG_BUF(MSG_D_LEVEL level);
    ~ASMMDB_VDEBUG_BUF() override;
    ASMMDB_VDEBUG_BUF(const ASMMDB_VDEBUG_BUF&) = delete;
    ASMMDB_VDEBUG_BUF& operator=(const ASMMDB_VDEBUG_BUF&) = delete;

  protected:
    int overflow(int c) override;

  private:
    THR_MUTEX* m_mutex;
    MSG_D_LEVEL m_level;
    std::string m_line;
};

class ASMMDB_VDEBUG_STREAM final : public std::ostream {
  public:
    explicit ASMMDB_VDEBUG_STREAM(MSG_D_LEVEL level);
    ~ASMMDB_VDEBUG_STREAM() override;

  private:
    ASMMDB_VDEBUG_BUF m_buf;
};

class ASMMDB final : public IASMMDB {
  public:
    // The one root, built on the first call and destroyed at process exit.
    static ASMMDB& get_instance();

    std::ostream& get_debug_min() override { return m_debug_min; }
    std::ostream& get_debug_med() override { return m_debug_med; }
    std::ostream& get_debug_max() override { return m_debug_max; }
    std::ostream& get_vdebug() override { return *m_vdebug; }

    // The name-space sets of the physical-block kinds; each lives as long as the root.
    const ASMMDB_NSPACE_SET m_nspaces_cram;
    const ASMMDB_NSPACE_SET m_nspaces_cram_eram;
    const ASMMDB_NSPACE_SET m_nspaces_cff;
    const ASMMDB_NSPACE_SET m_nspaces_option;
    const ASMMDB_NSPACE_SET m_nspaces_cff_mcu;
    const ASMMDB_NSPACE_SET m_nspaces_iocsr;
    const ASMMDB_NSPACE_SET m_nspaces_beadbus;
    const ASMMDB_NSPACE_SET m_nspaces_cram_hipi;
    const ASMMDB_NSPACE_SET m_nspaces_eram;
    const ASMMDB_NSPACE_SET m_nspaces_plmm;
    const ASMMDB_NSPACE_SET m_nspaces_plmm2;
    const ASMMDB_NSPACE_SET m_nspaces_mmr;
    const ASMMDB_NSPACE_SET m_nspaces_beadbus_ext;

  private:
    ASMMDB();
    ~ASMMDB() override = default;

    ASMMDB_VDEBUG_STREAM m_debug_min;
    ASMMDB_VDEBUG_STREAM m_debug_med;
    ASMMDB_VDEBUG_STREAM m_debug_max;
    std::ostream* m_vdebug;
};

IASMMDB* asmmdb_get_iasmmdb();

// "Option", "Shadow Option", "CRAM", ... "PLMM2"; "<UNDEFINED>" from 12 up.
std::ostream& operator<<(std::ostream& os, IASMMDB::NSPACE_TYPE nspace);
// "<name space>:<offset>".
std::ostream& operator<<(std::ostream& os, ASMMDB_TYPE_DPOS pos);
// "[a,b]" for size 1, "(a,b)" for size 2.
std::ostream& operator<<(std::ostream& os, const ASMMDB_TYPE_BPOS& pos);
// " X ", "<0>", "<1>", " 0 ", " 1 ".
std::ostream& operator<<(std::ostream& os, IASMMDB::BIT_VALUE value);
// "DISABLED", "INTERNAL", "ENABLED"; "UNKNOWN" for any other value.
std::ostream& operator<<(std::ostream& os, ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS status);
// The enumerator's name; "UNKNOWN_SECTOR_TYPE" past MAX_TYPE.
std::ostream& operator<<(std::ostream& os, ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type);
// "sector_id=<type> x0=<x0> x1=<x1>".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_SECTOR_ID& id);
